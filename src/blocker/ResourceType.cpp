/*
 * Turns two text vocabularies into the same ResourceType bits: the names a rule may list as
 * resource types, and the request types that web extensions use. Both lookups walk a small static
 * table and compare exactly, case included. They part on a miss: the rule side gives nothing, so a
 * caller can tell an unknown name, while the request side falls back to Other and so gives a type
 * for any input.
 */
#include "blocker/ResourceType.h"

#include <QLatin1String>

#include <utility>

namespace pelko::ResourceTypes {

std::optional<ResourceType> fromRuleName(QStringView name)
{
    // Names may share a type: "raw" and "fetch" both give Raw, "document" and "svg-document" both
    // give Document, so a type cannot be turned back into one name.
    static const std::pair<QLatin1String, ResourceType> table[] = {
        {QLatin1String("document"), ResourceType::Document}, {QLatin1String("style-sheet"), ResourceType::StyleSheet},
        {QLatin1String("script"), ResourceType::Script},     {QLatin1String("image"), ResourceType::Image},
        {QLatin1String("font"), ResourceType::Font},         {QLatin1String("media"), ResourceType::Media},
        {QLatin1String("raw"), ResourceType::Raw},           {QLatin1String("fetch"), ResourceType::Raw},
        {QLatin1String("ping"), ResourceType::Ping},         {QLatin1String("websocket"), ResourceType::WebSocket},
        {QLatin1String("other"), ResourceType::Other},       {QLatin1String("popup"), ResourceType::Popup},
        {QLatin1String("svg-document"), ResourceType::Document},
    };
    for (const auto &[text, type] : table) {
        if (name == text)
            return type;
    }
    return std::nullopt;
}

ResourceType fromWebExtension(QStringView name)
{
    // Top-level pages and frames both become Document, and beacons and CSP reports count as Ping.
    // No entry gives Popup, so a request type never turns into that bit.
    static const std::pair<QLatin1String, ResourceType> table[] = {
        {QLatin1String("main_frame"), ResourceType::Document},
        {QLatin1String("sub_frame"), ResourceType::Document},
        {QLatin1String("document"), ResourceType::Document},
        {QLatin1String("stylesheet"), ResourceType::StyleSheet},
        {QLatin1String("script"), ResourceType::Script},
        {QLatin1String("image"), ResourceType::Image},
        {QLatin1String("imageset"), ResourceType::Image},
        {QLatin1String("font"), ResourceType::Font},
        {QLatin1String("media"), ResourceType::Media},
        {QLatin1String("object"), ResourceType::Media},
        {QLatin1String("xmlhttprequest"), ResourceType::Raw},
        {QLatin1String("fetch"), ResourceType::Raw},
        {QLatin1String("ping"), ResourceType::Ping},
        {QLatin1String("beacon"), ResourceType::Ping},
        {QLatin1String("csp_report"), ResourceType::Ping},
        {QLatin1String("websocket"), ResourceType::WebSocket},
    };
    for (const auto &[text, type] : table) {
        if (name == text)
            return type;
    }
    return ResourceType::Other;
}

} // namespace pelko::ResourceTypes
