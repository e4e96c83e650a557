#include "shell/SidebarItem.h"

#include "common/EnumRawValues.h"

namespace pelko {
namespace {

constexpr detail::EnumRawValues<SettingsPane, 4> panes{{"general", "speech", "aiProviders", "translation"}};

} // namespace

QString rawValue(SettingsPane pane) { return panes.rawValue(pane); }
std::optional<SettingsPane> parseSettingsPane(const QString &text) { return panes.parse(text); }

std::optional<LibraryScope> SidebarItem::scope() const
{
    if (const auto *scope = std::get_if<LibraryScope>(&value))
        return *scope;
    return std::nullopt;
}

std::optional<SettingsPane> SidebarItem::pane() const
{
    if (const auto *pane = std::get_if<SettingsPane>(&value))
        return *pane;
    return std::nullopt;
}

} // namespace pelko
