/*
 * Reads the sidebar's variant by type, giving a copy of the alternative it holds.
 */
#include "shell/SidebarItem.h"

#include "common/RawValue.h"

namespace pelko {

std::optional<LibraryScope> SidebarItem::scope() const
{
    if (const auto *scope = std::get_if<LibraryScope>(&value))
        return *scope;
    // Means "not a library item"; a library item showing every film still returns a scope.
    return std::nullopt;
}

std::optional<SettingsPane> SidebarItem::pane() const
{
    if (const auto *pane = std::get_if<SettingsPane>(&value))
        return *pane;
    return std::nullopt;
}

} // namespace pelko
