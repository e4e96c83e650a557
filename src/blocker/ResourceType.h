#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace pelko {

// The content-rule resource types, as bits so that a rule's "resource-type" is one mask.
enum class ResourceType : quint16 {
    Document = 1 << 0,
    StyleSheet = 1 << 1,
    Script = 1 << 2,
    Image = 1 << 3,
    Font = 1 << 4,
    Media = 1 << 5,
    Raw = 1 << 6,
    Ping = 1 << 7,
    WebSocket = 1 << 8,
    Other = 1 << 9,
    Popup = 1 << 10,
};

namespace ResourceTypes {

inline constexpr quint16 all = 0x7ff;

// A name of the rule format ("document", "style-sheet", "raw", …); nothing for an unknown one.
std::optional<ResourceType> fromRuleName(QStringView name);
// A request type of the web-extension vocabulary ("main_frame", "sub_frame", "stylesheet",
// "xmlhttprequest", "csp_report", …); unknown names are Other.
ResourceType fromWebExtension(QStringView name);

} // namespace ResourceTypes
} // namespace pelko
