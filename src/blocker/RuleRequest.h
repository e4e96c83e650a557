#pragma once

#include "blocker/ResourceType.h"

#include <QUrl>

#include <string>

namespace pelko {

// One load as the rule engine sees it: the address, its type and the top document's host.
// Built once per request; every list of the engine reads the same prepared texts.
struct RuleRequest {
    std::string url;      // the absolute address, encoded
    std::string lowerUrl; // the same, ASCII letters lower-cased
    std::string host;     // lower-case host of the address
    std::string topHost;  // lower-case host of the top document, empty when unknown
    ResourceType type = ResourceType::Other;

    // Whether host and top host share their registrable domain; looked up once, when a
    // rule first asks.
    bool isFirstParty() const;

    static RuleRequest make(const QUrl &url, const QUrl &topDocument, ResourceType type);
    static RuleRequest make(std::string url, std::string topUrl, ResourceType type);

private:
    mutable qint8 m_firstParty = -1;
};

} // namespace pelko
