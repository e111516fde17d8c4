#include "pei/statuscode/router/router.h"

#include <algorithm>

#include "pei/lib/hob_builder.h"

namespace router {
namespace {

using HANDLER = EFI_PEI_RSC_HANDLER_CALLBACK;

// Calls `visit` for each table in turn, until it gives a slot.
template <typename VISITOR>
HANDLER* SearchTables(VISITOR visit)
{
    for (auto* hob = FindFirstGuidHob(gRscHandlerTableGuid); hob; hob = FindNextGuidHob(*hob)) {
        if (HANDLER* slot = visit(*reinterpret_cast<RSC_HANDLER_TABLE*>(GuidHobData(hob).data())))
            return slot;
    }
    return nullptr;
}

HANDLER* SlotIn(RSC_HANDLER_TABLE& table, HANDLER wanted)
{
    HANDLER* end = table.Handler + table.Count;
    HANDLER* slot = std::find(table.Handler, end, wanted);
    return slot == end ? nullptr : slot;
}

HANDLER* SlotOf(HANDLER callback)
{
    return SearchTables([callback](RSC_HANDLER_TABLE& table) { return SlotIn(table, callback); });
}

// A freed slot is used again only once its table is full, so handlers mostly run in their order.
HANDLER* ClaimSlot(RSC_HANDLER_TABLE& table)
{
    return table.Count < RSC_HANDLER_TABLE::kCapacity ? &table.Handler[table.Count++]
                                                      : SlotIn(table, nullptr);
}

} // namespace

RSC_HANDLER_TABLE* CreateHandlerTable()
{
    return AddGuidHob<RSC_HANDLER_TABLE>(gRscHandlerTableGuid);
}

EFI_STATUS Register(HANDLER callback)
{
    TRY(Require(callback, EFI_INVALID_PARAMETER));
    TRY(Require(!SlotOf(callback), EFI_ALREADY_STARTED));

    HANDLER* slot = SearchTables(ClaimSlot);
    if (!slot) {
        RSC_HANDLER_TABLE* table = TRY(Allocated(CreateHandlerTable()));
        slot = ClaimSlot(*table);
    }
    *slot = callback;
    return EFI_SUCCESS;
}

EFI_STATUS Unregister(HANDLER callback)
{
    TRY(Require(callback, EFI_INVALID_PARAMETER));
    HANDLER* slot = TRY(Require(SlotOf(callback), EFI_NOT_FOUND));
    *slot = nullptr;
    return EFI_SUCCESS;
}

EFI_STATUS ReportStatusCode(const EFI_PEI_SERVICES** services, uint32_t type, uint32_t value,
                            uint32_t instance, const EFI_GUID* callerId,
                            const EFI_STATUS_CODE_DATA* data)
{
    SearchTables([&](const RSC_HANDLER_TABLE& table) -> HANDLER* {
        for (const HANDLER handler : std::span(table.Handler, table.Count)) {
            if (handler)
                handler(services, type, value, instance, callerId, data);
        }
        return nullptr;
    });
    return EFI_SUCCESS;
}

} // namespace router
