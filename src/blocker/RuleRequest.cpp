/*
 * Prepares one load for matching: the address, its lower-case copy and the top host go into a
 * single string, and the parts are kept as offsets into it. The first-party answer is left open
 * until a rule asks, since it needs a domain lookup.
 */
#include "blocker/RuleRequest.h"

#include "blocker/RegistrableDomain.h"

#include <algorithm>

namespace pelko {
namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Where the host of an absolute address lies: after "scheme://", before the path, query or
// fragment, without user information, port and a final dot. Empty for an address without
// authority.
std::string_view hostOf(std::string_view url)
{
    const size_t scheme = url.find("://");
    // The empty view still points into `url`, because make subtracts data pointers to find the
    // host's offset.
    if (scheme == std::string_view::npos)
        return url.substr(url.size());
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // The last "@" counts, so user information may itself hold one.
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    // A bracketed IPv6 address holds colons of its own, so it is cut at the bracket and not at the
    // first colon.
    if (rest.starts_with('[')) {
        const size_t close = rest.find(']');
        return rest.substr(0, close == std::string_view::npos ? rest.size() : close + 1);
    }
    rest = rest.substr(0, rest.find(':'));
    if (rest.ends_with('.'))
        rest.remove_suffix(1);
    return rest;
}

} // namespace

bool RuleRequest::isFirstParty() const
{
    // -1 stands for not looked up yet.
    if (m_firstParty < 0)
        m_firstParty = RegistrableDomain::sameSite(host(), topHost()) ? 1 : 0;
    return m_firstParty == 1;
}

RuleRequest RuleRequest::make(std::string_view url, std::string_view topUrl, ResourceType type)
{
    RuleRequest request;
    request.type = type;
    const std::string_view top = hostOf(topUrl);
    std::string &text = request.m_text;
    text.resize(2 * url.size() + top.size());
    char *out = text.data();
    for (size_t i = 0; i < url.size(); ++i) {
        out[i] = url[i];
        out[url.size() + i] = asciiLower(url[i]);
    }
    for (size_t i = 0; i < top.size(); ++i)
        out[2 * url.size() + i] = asciiLower(top[i]);
    request.m_urlSize = url.size();
    const std::string_view lower = request.lowerUrl();
    const std::string_view host = hostOf(lower);
    // Counted from the start of m_text, not of the address. Offsets stay right when the request is
    // copied or moved; stored views would not.
    request.m_hostAt = url.size() + static_cast<size_t>(host.data() - lower.data());
    request.m_hostSize = host.size();
    const size_t colon = lower.find(':');
    if (colon != 0 && colon != std::string_view::npos && lower.substr(colon, 3) == "://") {
        request.m_anchorHostStart = colon + 3;
        request.m_anchorHostEnd = std::min(lower.find('/', colon + 3), lower.size());
    }
    return request;
}

RuleRequest RuleRequest::make(const QUrl &url, const QUrl &topDocument, ResourceType type)
{
    const QByteArray address = url.toEncoded();
    const QByteArray top = topDocument.toEncoded();
    return make(std::string_view(address.constData(), size_t(address.size())), std::string_view(top.constData(), size_t(top.size())),
                type);
}

} // namespace pelko
