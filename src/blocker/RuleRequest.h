#pragma once

#include "blocker/ResourceType.h"

#include <QUrl>

#include <string>
#include <string_view>

namespace pelko {

// One load as the rule engine sees it: the address, its type and the top document's host.
// Built once per request, in one allocation; every list of the engine reads the same
// prepared texts.
class RuleRequest {
public:
    ResourceType type = ResourceType::Other;

    std::string_view url() const { return std::string_view(m_text).substr(0, m_urlSize); }  // absolute, encoded
    std::string_view lowerUrl() const { return std::string_view(m_text).substr(m_urlSize, m_urlSize); } // ASCII lower-cased
    std::string_view host() const { return std::string_view(m_text).substr(m_hostAt, m_hostSize); }     // lower-case
    // Lower-case host of the top document, empty when unknown.
    std::string_view topHost() const { return std::string_view(m_text).substr(2 * m_urlSize); }

    // The host part a rule's host anchor looks at, as positions in the address: from after
    // the "://" that follows the first ":" to the next "/" or the end. Start is npos when
    // the address has no such part.
    size_t anchorHostStart() const { return m_anchorHostStart; }
    size_t anchorHostEnd() const { return m_anchorHostEnd; }

    // Whether host and top host share their registrable domain; looked up once, when a
    // rule first asks.
    bool isFirstParty() const;

    static RuleRequest make(const QUrl &url, const QUrl &topDocument, ResourceType type);
    static RuleRequest make(std::string_view url, std::string_view topUrl, ResourceType type);

private:
    std::string m_text; // the address, its lower-case copy, the top host
    size_t m_urlSize = 0;
    size_t m_hostAt = 0;
    size_t m_hostSize = 0;
    size_t m_anchorHostStart = std::string_view::npos;
    size_t m_anchorHostEnd = 0;
    mutable qint8 m_firstParty = -1;
};

} // namespace pelko
