// URLs: where their parts lie, and what those say once decoded.
#pragma once

#include "base/pool_string.h"

namespace httpboot {

// EFI_INVALID_PARAMETER unless two hexadecimal digits follow every '%'.
Result<NarrowString> PercentDecode(NarrowView text);

// Lowers the scheme in place. EFI_INVALID_PARAMETER unless it is http or https, and
// EFI_ACCESS_DENIED for http in a build that does not allow it.
EFI_STATUS CheckBootUriScheme(NarrowString& uri);

// Views of a URL's text, without their separators. A part that is absent is empty.
struct URL_PARSE_RESULT {
    NarrowView Scheme;
    NarrowView Authority; // the next three
    NarrowView UserInformation;
    NarrowView Host; // an IPv6 literal keeps its brackets
    NarrowView Port;
    NarrowView Path;
    NarrowView Query;
    NarrowView Fragment;
};

// EFI_INVALID_PARAMETER for an empty text, a blank, a line break or a second '@' in the authority.
Result<URL_PARSE_RESULT> ScanUrl(NarrowView text);

// These give EFI_NOT_FOUND for a part that is absent, and EFI_INVALID_PARAMETER for a malformed
// one. A host name goes into a header, so control characters in it count as malformed.
Result<NarrowString> UrlHostName(const URL_PARSE_RESULT& url);
Result<EFI_IPv4_ADDRESS> UrlHostIpv4(const URL_PARSE_RESULT& url);
Result<EFI_IPv6_ADDRESS> UrlHostIpv6(const URL_PARSE_RESULT& url);
Result<uint16_t> UrlPort(const URL_PARSE_RESULT& url);
Result<NarrowString> UrlPath(const URL_PARSE_RESULT& url);

// Owns the text of a URL and knows its parts. An empty one stands for no URL.
struct BOOT_URI {
    NarrowString Text;
    URL_PARSE_RESULT Parts;

    static Result<BOOT_URI> Parse(NarrowView text);
    bool IsEmpty() const { return Text.IsEmpty(); }
};

} // namespace httpboot
