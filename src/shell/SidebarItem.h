#pragma once

#include "common/RawValue.h"

#include "model/MediaSource.h"

#include <QString>

#include <optional>
#include <variant>

namespace pelko {

// The panes of the settings page, in order; stored as "general", "speech", "aiProviders",
// "translation".
enum class SettingsPane { General, Speech, AiProviders, Translation };

// Which films the library page shows: all, or those of one source.
struct LibraryScope {
    std::optional<MediaSource> source; // absent: every film

    static LibraryScope all() { return {}; }
    static LibraryScope from(MediaSource source) { return {source}; }
    bool isAll() const { return !source; }
    friend bool operator==(const LibraryScope &, const LibraryScope &) = default;
};

// The sidebar selection: the library with a scope, the browser, or settings with a pane.
struct SidebarItem {
    struct Browser {
        friend bool operator==(const Browser &, const Browser &) = default;
    };
    std::variant<LibraryScope, Browser, SettingsPane> value;

    static SidebarItem library(LibraryScope scope = LibraryScope::all()) { return {scope}; }
    static SidebarItem browser() { return {Browser{}}; }
    static SidebarItem settings(SettingsPane pane) { return {pane}; }

    bool isLibrary() const { return std::holds_alternative<LibraryScope>(value); }
    bool isBrowser() const { return std::holds_alternative<Browser>(value); }
    bool isSettings() const { return std::holds_alternative<SettingsPane>(value); }
    std::optional<LibraryScope> scope() const;
    std::optional<SettingsPane> pane() const;

    friend bool operator==(const SidebarItem &, const SidebarItem &) = default;
};

template <>
struct RawValues<SettingsPane> {
    static constexpr std::array<std::string_view, 4> texts{"general", "speech", "aiProviders", "translation"};
};

} // namespace pelko
