// The keyword handler protocol. A keyword is a question's prompt in a language such as
// "x-UEFI-ns", and stands for that question's field of its store:
//
//     NAMESPACE=x-UEFI-ns&PATH=...&KEYWORD=name&VALUE=...
//
// PATH, the driver's device path, may be left out; the first driver that has the keyword is meant.
#include "base/format.h"
#include "base/hii/config_strings.h"
#include "standin/hii/config_text.h"
#include "standin/hii/driver_link.h"
#include "standin/hii/protocols.h"

namespace standin::hii {
namespace {

struct KEYWORD {
    WideView NameSpace; // each of these matches anything when it is empty
    WideView Path;
    WideView Name;
};

struct MATCH {
    const DriverLink& Link;
    const STATEMENT& Question;
    KEYWORD Keyword;
};

bool Matches(WideView pattern, WideView text)
{
    return pattern.empty() || pattern == text;
}

// Gives the keywords of one driver that match to `use`, for as long as that answers EFI_NOT_FOUND.
EFI_STATUS SearchList(const PACKAGE_LIST& list, const KEYWORD& wanted, auto use)
{
    const WideString header = BuildConfigHeader(nullptr, {}, list.Driver);
    const WideView path = header.View().substr(header.View().rfind(u'=') + 1);
    if (!wanted.Path.empty() && WideCompareUpper(wanted.Path, path) != 0)
        return EFI_NOT_FOUND;

    for (const StringPackage& strings : list.Strings) {
        const WideString nameSpace = TRY(Allocated(Widen(strings.Language())));
        if (!IsKeywordLanguage(strings.Language()) || !Matches(wanted.NameSpace, nameSpace))
            continue;
        const DriverLink link = TRY(DriverLink::Open(list.Handle, nullptr));
        for (const FORM& form : link.FormSet().Forms) {
            for (const STATEMENT& question : form.Statements) {
                const WideView name = strings.Find(question.Question.Header.Prompt).value_or(u"");
                if (name.empty() || !Matches(wanted.Name, name) || question.OwnAnswer ||
                    link.FormSet().AnswerOf(question).empty())
                    continue;
                const EFI_STATUS status = use(MATCH{link, question, {nameSpace, path, name}});
                if (status != EFI_NOT_FOUND)
                    return status;
            }
        }
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS Search(const KEYWORD& wanted, auto use)
{
    for (const PACKAGE_LIST& list : AllPackageLists()) {
        const EFI_STATUS status = SearchList(list, wanted, use);
        if (status != EFI_NOT_FOUND)
            return status;
    }
    return EFI_NOT_FOUND;
}

bool NameSpaceExists(WideView nameSpace)
{
    const NarrowString language = Narrow(nameSpace);
    return IsKeywordLanguage(language) && AllPackageLists().Find([&](const PACKAGE_LIST& list) {
        return list.FindLanguage(language);
    });
}

// A request that is being worked through, and what its caller is to be told of a failure.
struct REQUEST {
    ConfigReader Reader;
    KEYWORD_HANDLER_ERROR& Error;

    EFI_STATUS Fail(KEYWORD_HANDLER_ERROR error, EFI_STATUS status) const
    {
        Error = error;
        return status;
    }

    Result<WideView> Take(WideView name)
    {
        const WideView value = Reader.Take(name).value_or(u"");
        if (value.empty())
            return Fail(KEYWORD_HANDLER_MALFORMED_STRING, EFI_INVALID_PARAMETER);
        return value;
    }

    Result<WideView> TakeNameSpace()
    {
        const WideView nameSpace = TRY(Take(u"NAMESPACE"));
        if (!NameSpaceExists(nameSpace))
            return Fail(KEYWORD_HANDLER_NAMESPACE_ID_NOT_FOUND, EFI_NOT_FOUND);
        return nameSpace;
    }

    Result<KEYWORD> TakeKeyword(WideView nameSpace)
    {
        const WideView path = Reader.Take(u"PATH").value_or(u"");
        const WideView name = TRY(Take(u"KEYWORD"));
        return KEYWORD{nameSpace, path, name};
    }

    // Unlike a failed search, a driver's own EFI_NOT_FOUND must not lead on to the next driver.
    EFI_STATUS UseFirstMatch(const KEYWORD& keyword, auto use) const
    {
        EFI_STATUS outcome = EFI_SUCCESS;
        const EFI_STATUS found = Search(keyword, [&](const MATCH& match) {
            outcome = use(match);
            return EFI_SUCCESS;
        });
        if (found == EFI_NOT_FOUND)
            return Fail(KEYWORD_HANDLER_KEYWORD_NOT_FOUND, found);
        return IsError(found) ? found : outcome;
    }
};

// Gives `status`, and makes sure that a failure has a reason.
EFI_STATUS Conclude(EFI_STATUS status, KEYWORD_HANDLER_ERROR& error)
{
    if (IsError(status) && error == KEYWORD_HANDLER_NO_ERROR)
        error = KEYWORD_HANDLER_UNDEFINED_PROCESSING_ERROR;
    return status;
}

enum class PASS : bool { Check, Write };

EFI_STATUS SetOne(REQUEST& request, PASS pass)
{
    const WideView nameSpace = TRY(request.TakeNameSpace());
    const KEYWORD keyword = TRY(request.TakeKeyword(nameSpace));
    const WideView digits = TRY(request.Take(u"VALUE"));
    return request.UseFirstMatch(keyword, [&](const MATCH& match) {
        if (match.Question.Has(EFI_IFR_FLAG_READ_ONLY))
            return request.Fail(KEYWORD_HANDLER_ACCESS_NOT_PERMITTED, EFI_ACCESS_DENIED);
        if (!IsValueOfWidth(digits, match.Question.Width))
            return request.Fail(KEYWORD_HANDLER_INCOMPATIBLE_VALUE_DETECTED, EFI_INVALID_PARAMETER);
        DecodeValue(digits, match.Link.FormSet().AnswerOf(match.Question));
        return pass == PASS::Write ? match.Link.SaveAnswer(match.Question) : EFI_SUCCESS;
    });
}

EFI_STATUS SetData(EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL*, const char16_t* keywords,
                   const char16_t** progress, KEYWORD_HANDLER_ERROR* error)
{
    if (!keywords || !progress || !error)
        return EFI_INVALID_PARAMETER;
    *error = KEYWORD_HANDLER_NO_ERROR;
    for (const PASS pass : {PASS::Check, PASS::Write}) {
        REQUEST request = {ConfigReader(keywords), *error};
        do {
            *progress = request.Reader.Rest().data();
            TRY(Conclude(SetOne(request, pass), *error));
        } while (!request.Reader.AtEnd());
        *progress = request.Reader.Rest().data();
    }
    return EFI_SUCCESS;
}

EFI_STATUS AppendResponse(WideString& response, const MATCH& match)
{
    TRY(match.Link.LoadAnswer(match.Question));
    AppendFormat(response, u"%sNAMESPACE=%s&PATH=%s&KEYWORD=%s&VALUE=",
                 response.IsEmpty() ? u"" : u"&", match.Keyword.NameSpace, match.Keyword.Path,
                 match.Keyword.Name);
    AppendValue(response, match.Link.FormSet().AnswerOf(match.Question));
    if (match.Question.Has(EFI_IFR_FLAG_READ_ONLY))
        response.Append(u"&READONLY");
    return Allocated(static_cast<bool>(response));
}

// Without a name space all of them are meant, and without keywords all of those.
Result<WideString> Respond(const char16_t* nameSpaceId, const char16_t* keywords,
                           const char16_t*& progress, KEYWORD_HANDLER_ERROR& error)
{
    WideView nameSpace;
    if (nameSpaceId)
        nameSpace = TRY(REQUEST{ConfigReader(nameSpaceId), error}.TakeNameSpace());
    WideString response;
    auto append = [&response](const MATCH& match) { return AppendResponse(response, match); };

    if (!keywords) {
        const EFI_STATUS status = Search({nameSpace}, [&append](const MATCH& match) {
            const EFI_STATUS appended = append(match);
            return IsError(appended) ? appended : EFI_NOT_FOUND;
        });
        if (status != EFI_NOT_FOUND || response.IsEmpty())
            return status;
        return response;
    }

    REQUEST request = {ConfigReader(keywords), error};
    do {
        const KEYWORD keyword = TRY(request.TakeKeyword(nameSpace));
        TRY(request.UseFirstMatch(keyword, append));
        progress = request.Reader.Rest().data();
    } while (!request.Reader.AtEnd());
    return response;
}

EFI_STATUS GetData(EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL*, const char16_t* nameSpace,
                   const char16_t* keywords, const char16_t** progress,
                   KEYWORD_HANDLER_ERROR* error, char16_t** results)
{
    if (!progress || !error || !results)
        return EFI_INVALID_PARAMETER;
    *progress = keywords;
    *error = KEYWORD_HANDLER_NO_ERROR;
    Result<WideString> response = Respond(nameSpace, keywords, *progress, *error);
    *results = response ? response->Release() : nullptr;
    return Conclude(response.Status(), *error);
}

} // namespace

constinit EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL gKeywordHandler = {SetData, GetData};

} // namespace standin::hii
