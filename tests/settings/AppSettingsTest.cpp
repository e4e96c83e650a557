/*
 * Checks what AppSettings makes of the values in its store and what it writes back. The tests load
 * settings through the fixture, act on them and compare two views: the settings' own values, with
 * defaults filled in, and stored(), which shows what was really written. The two can differ, as a
 * speed that isn't offered reads as the default while the store keeps it. A table of raw JSON
 * covers reading; the other tests cover writes, change signals, usage events and the recent
 * libraries.
 */
#include "SettingsFixture.h"

#include <QJsonArray>

using namespace pelko;
using namespace pelko::test;

TEST_F(SettingsTest, FreshStoreYieldsTheDefaultsAndWritesOnlyTheEnabledSet)
{
    const auto settings = load();
    const QJsonObject values = settings->persistedValues();
    EXPECT_EQ(values["whisperModelID"].toString(), "large-v3-turbo-q5_0");
    EXPECT_EQ(values["secondarySubtitleLanguage"].toString(), "original");
    EXPECT_EQ(values["primarySubtitleLanguage"].toString(), "zh-Hans");
    EXPECT_EQ(values["targetLanguageCode"].toString(), "zh-Hans");
    EXPECT_EQ(values["whisperLanguage"].toString(), "auto");
    EXPECT_EQ(values["downloadQuality"].toString(), "compatible1080");
    EXPECT_EQ(values["downloadPlayback"].toString(), "save");
    EXPECT_EQ(values["downloadSubtitlePlan"].toString(), "none");
    EXPECT_EQ(values["cookieBrowser"].toString(), "");
    EXPECT_EQ(values["exportEncoder"].toString(), "videoToolbox");
    EXPECT_EQ(values["importMode"].toString(), "copy");
    EXPECT_EQ(values["studioSubtitleDelivery"].toString(), "burnIn");
    EXPECT_EQ(values["studioExportQuality"].toString(), "p1080");
    EXPECT_EQ(values["clipFinderAmount"].toString(), "some");
    EXPECT_EQ(values["subtitleSize"].toString(), "medium");
    EXPECT_EQ(values["translationProvider"].toString(), "openai");
    EXPECT_EQ(values["playbackSpeed"].toDouble(), 1.0);
    EXPECT_TRUE(values["sharesUsageData"].toBool());
    EXPECT_TRUE(values["translationUsesFullContext"].toBool());
    EXPECT_TRUE(values["studioWatermark"].toBool());
    EXPECT_TRUE(values["showsSpeakerNames"].toBool());
    EXPECT_TRUE(values["downloadPlatformSubtitles"].toBool());
    EXPECT_FALSE(values["hasCompletedOnboarding"].toBool());
    EXPECT_FALSE(values["smartLineBreaks"].toBool());
    EXPECT_GE(values["whisperThreads"].toInt(), 1);
    EXPECT_TRUE(values["huggingFaceEndpoint"].toString().startsWith("https://"));
    // A missing key reads as "" or false and would pass the checks of cookieBrowser,
    // hasCompletedOnboarding and smartLineBreaks; the total is what notices a key that is gone or
    // new.
    EXPECT_EQ(values.size(), 39);

    const QJsonObject disk = stored();
    // Defaults aren't written by a load, so a key absent from the store stands for its default.
    EXPECT_EQ(disk.keys(), QStringList{"enabledProviders"});
    EXPECT_EQ(disk["enabledProviders"].toArray(), QJsonArray());
}

struct StoredCase {
    // The whole content of the store before the load, which needn't be valid JSON.
    const char *json;
    const char *key;
    const char *expected; // the JSON of the value read
};

// SettingsTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class SettingsReadRules : public SettingsTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(SettingsReadRules, WrongTypesAndUnknownValuesLoadAsDefaults)
{
    const StoredCase &c = GetParam();
    // The store must be filled before load() reads it.
    seed(c.json);
    const QJsonValue value = load()->persistedValues().value(c.key);
    // A QJsonDocument holds only an array or an object, so the value is wrapped in an array: 1.75
    // is compared as [1.75]. As text, the number 2 and the string "2" stay distinct.
    EXPECT_EQ(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact),
              "[" + QByteArray(c.expected) + "]") << c.json;
}

// Names must match in exact case: x264 is taken, X264 gives the default. A number in place of a
// string gives the default too, yet the string YES turns on a switch that is off by default. One
// wrong element empties a whole list of paths. Of AppleLanguages the first entry counts, cut down
// to a known code: en-GB becomes en and zh-Hant-HK becomes zh-Hant, while zh-HK, EN and a bare
// string give an empty list. Text that isn't JSON reads as an empty store.
INSTANTIATE_TEST_SUITE_P(Table, SettingsReadRules, ::testing::Values(
    StoredCase{R"({"playbackSpeed": 1.1})", "playbackSpeed", "1"},
    StoredCase{R"({"playbackSpeed": 1.75})", "playbackSpeed", "1.75"},
    StoredCase{R"({"playbackSpeed": "2"})", "playbackSpeed", "1"},
    StoredCase{R"({"exportEncoder": "X264"})", "exportEncoder", "\"videoToolbox\""},
    StoredCase{R"({"exportEncoder": "x264"})", "exportEncoder", "\"x264\""},
    StoredCase{R"({"importMode": "Link"})", "importMode", "\"copy\""},
    StoredCase{R"({"importMode": "link"})", "importMode", "\"link\""},
    StoredCase{R"({"sharesUsageData": "no"})", "sharesUsageData", "true"},
    StoredCase{R"({"sharesUsageData": false})", "sharesUsageData", "false"},
    StoredCase{R"({"hasCompletedOnboarding": "YES"})", "hasCompletedOnboarding", "true"},
    StoredCase{R"({"downloadPlayback": "ONLINE"})", "downloadPlayback", "\"save\""},
    StoredCase{R"({"cookieBrowser": "Safari"})", "cookieBrowser", "\"\""},
    StoredCase{R"({"cookieBrowser": "firefox"})", "cookieBrowser", "\"firefox\""},
    StoredCase{R"({"subtitleSize": ""})", "subtitleSize", "\"medium\""},
    StoredCase{R"({"downloadQuality": 3})", "downloadQuality", "\"compatible1080\""},
    StoredCase{R"({"whisperThreads": 6})", "whisperThreads", "6"},
    StoredCase{R"({"whisperModelID": 7})", "whisperModelID", "\"large-v3-turbo-q5_0\""},
    StoredCase{R"({"recentLibraryPaths": ["/a", 2]})", "recentLibraryPaths", "[]"},
    StoredCase{R"({"translationProvider": "OpenAI"})", "translationProvider", "\"openai\""},
    StoredCase{R"({"AppleLanguages": ["en-GB", "zh-Hans"]})", "AppleLanguages", "[\"en\"]"},
    StoredCase{R"({"AppleLanguages": ["zh-Hant-HK"]})", "AppleLanguages", "[\"zh-Hant\"]"},
    StoredCase{R"({"AppleLanguages": ["zh-HK"]})", "AppleLanguages", "[]"},
    StoredCase{R"({"AppleLanguages": ["EN"]})", "AppleLanguages", "[]"},
    StoredCase{R"({"AppleLanguages": "ja"})", "AppleLanguages", "[]"},
    StoredCase{"not json at all", "proxy", "\"\""}));

TEST_F(SettingsTest, AssignmentWritesEveryTimeAndNotifiesOnlyOnChange)
{
    const auto settings = load();
    QSignalSpy changed(settings.get(), &AppSettings::subtitleSizeChanged);
    settings->setSubtitleSize(SubtitleSize::Large);
    EXPECT_EQ(stored()["subtitleSize"].toString(), "large");

    // Another process resets the file; assigning the same value writes it again.
    QFile::remove(path);
    settings->setSubtitleSize(SubtitleSize::Large);
    EXPECT_EQ(stored()["subtitleSize"].toString(), "large");
    // Going from medium to large notifies; assigning large again writes but sends no signal.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SettingsTest, PlaybackSpeedIsWrittenUnchangedButOnlyListedSpeedsSurviveALoad)
{
    load()->setPlaybackSpeed(1.1f);
    // The float has to be stored as the short decimal 1.1. Simply widened to double it would be
    // about 1.10000002 and fail this exact comparison.
    EXPECT_EQ(stored()["playbackSpeed"].toDouble(), 1.1);
    // A new UserDefaults on the same file stands for the next start, with nothing carried over
    // from the assignment.
    defaults = std::make_unique<UserDefaults>(path);
    EXPECT_EQ(load()->playbackSpeed(), 1.0f);
    EXPECT_EQ(stored()["playbackSpeed"].toDouble(), 1.1); // not rewritten by the load
}

TEST_F(SettingsTest, WritesKeepKeysThatAnotherProcessAddedMeanwhile)
{
    const auto settings = load();
    // Opened after the settings were loaded, so its key is unknown to them. Writing back
    // everything as it was at the load would drop that key.
    UserDefaults other(path);
    other.setValue("syncPairedDevices", "[]");
    settings->setProxy("http://127.0.0.1:8080");
    EXPECT_EQ(stored()["syncPairedDevices"].toString(), "[]");
    EXPECT_EQ(stored()["proxy"].toString(), "http://127.0.0.1:8080");
}

TEST_F(SettingsTest, InterfaceLanguageIsStoredAsOneCodeOrRemoved)
{
    const auto settings = load();
    settings->setAppLanguage(AppLanguage::Japanese);
    EXPECT_EQ(stored()["AppleLanguages"].toArray(), QJsonArray{"ja"});
    // The launch language stays what it was at the load, whatever is chosen later.
    EXPECT_EQ(settings->launchLanguage(), AppLanguage::System);
    settings->setAppLanguage(AppLanguage::System);
    // System is stored as the absence of the key, not as a code of its own.
    EXPECT_FALSE(stored().contains("AppleLanguages"));
}

TEST_F(SettingsTest, TurningUsageSharingOffRecordsTheLastEventThenOptsOut)
{
    const auto settings = load();
    settings->setSharesUsageData(false);
    // An ASSERT, because the next line indexes the first event.
    ASSERT_EQ(usage.events.size(), 1);
    EXPECT_EQ(usage.events[0].first, "analytics_disabled");
    EXPECT_EQ(usage.optOuts, QList<bool>{true});
    settings->setSharesUsageData(true);
    // Turning sharing on again lifts the opt-out without sending an event.
    EXPECT_EQ(usage.events.size(), 1);
    EXPECT_EQ(usage.optOuts, (QList<bool>{true, false}));

    // While usage reporting isn't started, turning sharing off adds no event, so the count stays
    // at 1.
    usage.started = false;
    settings->setSharesUsageData(false);
    EXPECT_EQ(usage.events.size(), 1);
}

TEST_F(SettingsTest, RecentLibrariesKeepFiveNewestFirstWithoutDuplicates)
{
    const auto settings = load();
    for (const char *path : {"/l1", "/l2", "/l3", "/l4", "/l5", "/l6"})
        settings->noteLibraryOpened(QUrl::fromLocalFile(path));
    // The sixth library pushes out /l1, the oldest.
    EXPECT_EQ(settings->recentLibraryPaths(), (QStringList{"/l6", "/l5", "/l4", "/l3", "/l2"}));
    // Opening a listed library again moves it to the front instead of adding it twice, so nothing
    // drops out.
    settings->noteLibraryOpened(QUrl::fromLocalFile("/l4"));
    EXPECT_EQ(settings->recentLibraryPaths(), (QStringList{"/l4", "/l6", "/l5", "/l3", "/l2"}));
    EXPECT_EQ(stored()["currentLibraryPath"].toString(), "/l4");

    // Forgetting another library leaves the current one alone; forgetting the current one clears
    // the path instead of moving on to the next in the list.
    settings->forgetRecentLibrary("/l6");
    EXPECT_EQ(settings->libraryPath(), "/l4");
    settings->forgetRecentLibrary("/l4");
    EXPECT_EQ(settings->libraryPath(), "");
    // Two of the five are forgotten, which leaves /l5, /l3 and /l2.
    EXPECT_EQ(stored()["recentLibraryPaths"].toArray().size(), 3);
}

TEST_F(SettingsTest, AssigningByKeyChecksTheKindOfTheValue)
{
    const auto settings = load();
    settings->assignPersistedValue("cookieBrowser", QJsonValue("brave"));
    EXPECT_EQ(settings->cookieBrowser(), CookieBrowser::Brave);
    // A load quietly replaces a wrong value with the default, but assigning by key refuses it: a
    // name in the wrong case, a string for a number and an unknown key all throw.
    EXPECT_THROW(settings->assignPersistedValue("cookieBrowser", QJsonValue("Brave")), AppError);
    EXPECT_THROW(settings->assignPersistedValue("whisperThreads", QJsonValue("4")), AppError);
    EXPECT_THROW(settings->assignPersistedValue("noSuchSetting", QJsonValue(1)), AppError);
    // The refused "Brave" must leave the earlier value in the store.
    EXPECT_EQ(stored()["cookieBrowser"].toString(), "brave");
}
