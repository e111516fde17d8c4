// The frame of a driver that offers a form set: a handle with a vendor device path and the
// configuration access protocol, and the package list that belongs to it.
#pragma once

#include "base/byte_reader.h"
#include "base/device_path.h"
#include "base/hii/config_strings.h"
#include "base/hii/opcodes.h"
#include "base/record.h"
#include "uefi/protocol/hii_config_access.h"

// What the build makes of a `.form` file, beside the names of its ids: `gFormSet`.
struct FORM_SET_DECLARATION {
    EFI_GUID Guid;
    Bytes Package;
    STRING_TABLE& Strings;
    FORM_STORE Store; // of size 0 where there is none
};

struct FORM_PLACEMENT {
    EFI_GUID VendorGuid;
    DpView ParentPath = nullptr;        // what precedes the vendor node
    EFI_HANDLE Handle = nullptr;        // null for a new one
    const EFI_GUID* ListGuid = nullptr; // null for the form set's
};

// One call of the browser about a question that has the callback flag.
struct FORM_EVENT {
    EFI_BROWSER_ACTION Action;
    EFI_QUESTION_ID Question;
    EFI_IFR_TYPE_VALUE& Value;
    EFI_BROWSER_ACTION_REQUEST& Request;
};

// A RouteConfig in progress, for the driver that must know which elements it names.
struct CONFIG_ROUTE {
    WideView Configuration;
    const char16_t*& Progress;
};

class FormDriver {
public:
    Signed<::Signature("form")> Signature;

    constexpr explicit FormDriver(const FORM_SET_DECLARATION& formSet) : formSet_(formSet) {}
    FormDriver(const FormDriver&) = delete;

    // All or nothing. `Msg` names then stand for this list's texts, unless they have one already.
    EFI_STATUS Publish(const FORM_PLACEMENT& placement);

    // When the protocols are in use, everything stays. Nothing happens when nothing is published.
    EFI_STATUS Withdraw();

    EFI_HANDLE DriverHandle() const { return driver_; }
    EFI_HII_HANDLE HiiHandle() const { return packages_.get(); }

    EFI_STATUS Rewrite(const FORM_SECTION& section, const IFR_OPCODE_BUFFER& rows) const
    {
        return RewriteFormSection(HiiHandle(), &formSet_.Guid, section, rows);
    }

    // Runs the form browser until the user leaves the form set. Form 0 is its first.
    Result<EFI_BROWSER_ACTION_REQUEST> Show(EFI_FORM_ID form = 0) const;

protected:
    // An owner that can keep the driver alive should call Withdraw first, and heed a refusal.
    ~FormDriver();

    // EFI_UNSUPPORTED lets the browser carry on; any other error refuses the answer or the goto.
    virtual EFI_STATUS OnQuestion(const FORM_EVENT&) { return EFI_UNSUPPORTED; }

    const FORM_STORE& Store() const { return formSet_.Store; }

private:
    template <typename DATA>
    friend class StoreFormDriver;

    virtual EFI_STATUS LoadBlock(MutableBytes) { return EFI_NOT_FOUND; }
    virtual EFI_STATUS PrefillBlock(MutableBytes) { return EFI_NOT_FOUND; }
    virtual EFI_STATUS SaveBlock(MutableBytes, const CONFIG_ROUTE&) { return EFI_NOT_FOUND; }

    bool IsForOurStore(const char16_t* configuration) const;
    EFI_STATUS ExtractConfig(const char16_t* request, const char16_t** progress,
                             char16_t** results);
    EFI_STATUS RouteConfig(const char16_t* configuration, const char16_t** progress);
    EFI_STATUS Callback(EFI_BROWSER_ACTION action, EFI_QUESTION_ID question, EFI_IFR_TYPE type,
                        EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request);

    EFI_HII_CONFIG_ACCESS_PROTOCOL access_ = {
        Forward<&FormDriver::access_, &FormDriver::ExtractConfig>,
        Forward<&FormDriver::access_, &FormDriver::RouteConfig>,
        Forward<&FormDriver::access_, &FormDriver::Callback>,
    };
    const FORM_SET_DECLARATION& formSet_;
    EFI_HANDLE driver_ = nullptr;
    DpOwner path_;
    RegisteredPackageList packages_;
};

// A form driver whose form set has a store of type DATA.
template <typename DATA>
class StoreFormDriver : public FormDriver {
public:
    using FormDriver::FormDriver;

protected:
    ~StoreFormDriver() = default;

    // What the form is to show. `data` is all zero.
    virtual EFI_STATUS Load(DATA&) { return EFI_SUCCESS; }

    // What the fields hold that a configuration to be saved does not name; else they are zero.
    virtual EFI_STATUS Prefill(DATA&) { return EFI_SUCCESS; }

    // `data` comes from outside: any field may hold anything, and a text may lack its NUL.
    virtual EFI_STATUS Save(DATA&, const CONFIG_ROUTE&) { return EFI_SUCCESS; }

    // The answers that the browser holds, during OnQuestion.
    EFI_STATUS FetchAnswers(DATA& data) const
    {
        return FetchBrowserBlock(Store(), MutableBytesOf(data));
    }
    EFI_STATUS PushAnswers(const DATA& data) const
    {
        return PushBrowserBlock(Store(), BytesOf(data));
    }

private:
    static DATA& DataIn(MutableBytes block)
    {
        if (block.size() != sizeof(DATA))
            Fatal("a form's store is of another type");
        return *OverlayAt<DATA>(block);
    }

    EFI_STATUS LoadBlock(MutableBytes block) final { return Load(DataIn(block)); }
    EFI_STATUS PrefillBlock(MutableBytes block) final { return Prefill(DataIn(block)); }
    EFI_STATUS SaveBlock(MutableBytes block, const CONFIG_ROUTE& route) final
    {
        return Save(DataIn(block), route);
    }
};
