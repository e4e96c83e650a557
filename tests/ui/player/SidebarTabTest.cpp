// The player sidebar's tab setting, shared by every player window.
#include "PlayerTranscriptModel.h"
#include "PlayerWindowModel.h"

#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace pelko::test {
namespace {

// Stores a tab value, reads it back through a PlayerWindowModel, and checks that two window models
// over one AppSettings see the same choice.
TEST(PlayerSidebarTab, AStoredTabIsShownAndOneThatNamesNoTabReadsAsTheTranscript)
{
    EXPECT_EQ(PlayerTranscriptModel::sidebarTabs(), (QStringList{"transcript", "highlights", "style"}));
    EXPECT_EQ(PlayerTranscriptModel::sidebarTabTitles(), (QStringList{"文稿", "精彩片段", "字幕样式"}));
    // With nullopt the key is not written, so the first row tests the default. The text chat names
    // no tab, and 2 is no text at all; both must fall back to transcript.
    const struct {
        std::optional<QJsonValue> stored;
        const char *shown;
    } cases[] = {
        {std::nullopt, "transcript"},
        {QJsonValue("style"), "style"},
        {QJsonValue("highlights"), "highlights"},
        {QJsonValue("chat"), "transcript"},
        {QJsonValue(2), "transcript"},
    };
    int folder = 0;
    for (const auto &c : cases) {
        // A folder per case, defaults0 to defaults4, keeps the style stored by one case from being
        // read by the next.
        UserDefaults defaults(TestEnvironment::makeFolder(QStringLiteral("defaults%1").arg(folder++)) + "/settings.json");
        if (c.stored)
            defaults.setValue(QStringLiteral("playerSidebarTab"), *c.stored);
        InMemoryKeychain keychain;
        AppSettings settings(defaults, keychain);
        PlayerWindowModel window;
        window.setSettings(&settings);
        EXPECT_EQ(window.transcript()->sidebarTab(), QString::fromLatin1(c.shown)) << c.shown;

        // A choice is stored for every window; a text that names no tab is not.
        PlayerWindowModel other;
        other.setSettings(&settings);
        window.transcript()->setSidebarTab(QStringLiteral("style"));
        EXPECT_EQ(other.transcript()->sidebarTab(), QStringLiteral("style"));
        window.transcript()->setSidebarTab(QStringLiteral("chat"));
        // Read from the store itself, so a chat that was written and merely hidden on reading
        // would fail.
        EXPECT_EQ(defaults.string(QStringLiteral("playerSidebarTab")), QStringLiteral("style"));
    }
}

} // namespace
} // namespace pelko::test
