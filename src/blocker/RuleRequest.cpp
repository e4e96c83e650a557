#include "blocker/RuleRequest.h"

#include "blocker/RegistrableDomain.h"

namespace pelko {
namespace {

std::string asciiLower(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return text;
}

// The host of an absolute address: after "scheme://", before the path, query or fragment,
// without user information and port. Empty for an address without authority.
std::string hostOf(std::string_view url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    if (rest.starts_with('[')) {
        const size_t close = rest.find(']');
        return asciiLower(std::string(rest.substr(0, close == std::string_view::npos ? rest.size() : close + 1)));
    }
    rest = rest.substr(0, rest.find(':'));
    if (rest.ends_with('.'))
        rest.remove_suffix(1);
    return asciiLower(std::string(rest));
}

} // namespace

bool RuleRequest::isFirstParty() const
{
    if (m_firstParty < 0)
        m_firstParty = RegistrableDomain::sameSite(host, topHost) ? 1 : 0;
    return m_firstParty == 1;
}

RuleRequest RuleRequest::make(std::string url, std::string topUrl, ResourceType type)
{
    RuleRequest request;
    request.lowerUrl = asciiLower(url);
    request.host = hostOf(request.lowerUrl);
    request.topHost = hostOf(topUrl);
    request.url = std::move(url);
    request.type = type;
    return request;
}

RuleRequest RuleRequest::make(const QUrl &url, const QUrl &topDocument, ResourceType type)
{
    return make(url.toEncoded().toStdString(), topDocument.toEncoded().toStdString(), type);
}

} // namespace pelko
