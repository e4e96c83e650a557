// A settings file damaged or replaced while the program was closed: every member that still
// reads is kept, the library the user had comes back without the first run, and what the
// user changes afterwards is saved.
#include "settings/SettingsFixture.h"

#include "library/LibraryService.h"
#include "settings/LastLibraryFile.h"
#include "shell/AppEnvironment.h"
#include "shell/AppLaunch.h"

#include <QDir>
#include <QFileInfo>

using namespace pelko;
using namespace pelko::test;

namespace {

enum class Damage { FirstMember, Middle, LibraryMember, Garbage, Empty, Folder };

struct DamageCase {
    const char *name;
    Damage damage;
    QStringList kept;    // keys that still read afterwards
    QStringList lost;    // keys that do not
};

// Ten settings as the program writes them, keys in order; "autoplayNext" comes first.
QJsonObject tenSettings(const QString &library)
{
    return {{"autoplayNext", true},
            {"currentLibraryPath", library},
            {"customYtDlpPath", "/opt/yt-dlp"},
            {"hasCompletedOnboarding", true},
            {"playbackSpeed", 1.25},
            {"recentLibraryPaths", QJsonArray{library}},
            {"sharesUsageData", false},
            {"subtitleFontSize", 30},
            {"targetLanguageCode", "ja"},
            {"translationProvider", "openai"}};
}

QByteArray damaged(const QByteArray &sound, Damage damage)
{
    QByteArray bytes = sound;
    switch (damage) {
    case Damage::FirstMember:
        return bytes.replace(bytes.indexOf("true"), 4, "True");
    case Damage::Middle:
        return bytes.replace(bytes.indexOf("1.25"), 4, "1.2.5");
    case Damage::LibraryMember: {
        const qsizetype at = bytes.indexOf("\"currentLibraryPath\"");
        return bytes.remove(bytes.indexOf('"', at + 22), 1); // the value's opening quote
    }
    case Damage::Garbage:
        return QByteArray("\x7f\x45\x4c\x46\x02\x01\x01\x00 not settings \xff\xfe", 26);
    case Damage::Empty:
    case Damage::Folder:
        return {};
    }
    return bytes;
}

class DamagedSettings : public SettingsTest, public ::testing::WithParamInterface<DamageCase> {};

} // namespace

TEST_P(DamagedSettings, KeepWhatReadsAndTheLibraryWithoutTheFirstRun)
{
    const DamageCase &c = GetParam();
    const QString library = LibraryService::create(TestEnvironment::makeFolder("home") + "/Films.pelko");
    {
        // The library was opened through the settings once, as every user's was.
        AppSettings settings(*defaults, keychain, &usage);
        settings.setLibraryPath(library);
    }
    const QByteArray sound = QJsonDocument(tenSettings(library)).toJson(QJsonDocument::Indented);
    if (c.damage == Damage::Folder) {
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path + "/inside"));
        defaults = std::make_unique<UserDefaults>(path);
    } else {
        seed(damaged(sound, c.damage));
    }

    const QString copy = defaults->damagedCopyPath();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith("settings.json.damaged-")) << copy.toStdString();
    EXPECT_EQ(defaults->damagedCopyWasNoFile(), c.damage == Damage::Folder);
    if (c.damage == Damage::Folder)
        EXPECT_TRUE(QFileInfo(copy + "/inside").isDir()) << "the folder is moved aside whole";
    for (const QString &key : c.kept)
        EXPECT_EQ(defaults->value(key), tenSettings(library).value(key)) << c.name << ": " << key.toStdString();
    for (const QString &key : c.lost)
        EXPECT_FALSE(defaults->contains(key)) << c.name << ": " << key.toStdString();

    AppEnvironment environment(*defaults, keychain, &usage);
    EXPECT_TRUE(environment.library().isOpen()) << c.name;
    EXPECT_EQ(environment.settings().libraryPath(), library);
    EXPECT_TRUE(environment.settings().hasCompletedOnboarding()) << c.name << ": the first run would come over the library";

    // The alert says what became of the file and that the library is back.
    const AppLaunch::Notice notice =
        AppLaunch::damagedSettingsNotice(copy, defaults->damagedCopyWasNoFile(), environment.library().isOpen());
    EXPECT_EQ(notice.title, "设置文件已损坏");
    EXPECT_TRUE(notice.message.contains(QFileInfo(copy).fileName())) << notice.message.toStdString();
    EXPECT_TRUE(notice.message.contains("资料库已重新打开")) << notice.message.toStdString();

    // What the user changes now is kept, and the next start has nothing to say.
    environment.settings().setCustomYtDlpPath("/usr/local/bin/yt-dlp");
    const UserDefaults next(path);
    EXPECT_TRUE(next.damagedCopyPath().isEmpty());
    EXPECT_EQ(next.string("customYtDlpPath"), std::optional<QString>("/usr/local/bin/yt-dlp"));
    EXPECT_EQ(next.string("currentLibraryPath"), std::optional<QString>(library));
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({"settings.json.damaged-*"}, QDir::AllEntries).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSettings,
    ::testing::Values(
        DamageCase{"FirstMember", Damage::FirstMember,
                   {"currentLibraryPath", "customYtDlpPath", "hasCompletedOnboarding", "playbackSpeed", "recentLibraryPaths",
                    "sharesUsageData", "subtitleFontSize", "targetLanguageCode", "translationProvider"},
                   {"autoplayNext"}},
        DamageCase{"Middle", Damage::Middle,
                   {"autoplayNext", "currentLibraryPath", "customYtDlpPath", "hasCompletedOnboarding", "recentLibraryPaths",
                    "sharesUsageData", "subtitleFontSize", "targetLanguageCode", "translationProvider"},
                   {"playbackSpeed"}},
        DamageCase{"LibraryMember", Damage::LibraryMember,
                   {"autoplayNext", "customYtDlpPath", "hasCompletedOnboarding", "subtitleFontSize", "translationProvider"},
                   {"currentLibraryPath"}},
        DamageCase{"Garbage", Damage::Garbage, {}, {"currentLibraryPath", "hasCompletedOnboarding"}},
        DamageCase{"Empty", Damage::Empty, {}, {"currentLibraryPath", "hasCompletedOnboarding"}},
        DamageCase{"Folder", Damage::Folder, {}, {"currentLibraryPath", "hasCompletedOnboarding"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsTest, TheLastLibraryFollowsTheSettingAndGoesWithIt)
{
    const QString library = LibraryService::create(TestEnvironment::makeFolder("home") + "/Films.pelko");
    AppSettings settings(*defaults, keychain, &usage);
    EXPECT_TRUE(LastLibraryFile::recall(path).isEmpty());
    settings.setLibraryPath(library);
    EXPECT_EQ(LastLibraryFile::recall(path), library);
    // A library the user let go of is not brought back by a later start.
    settings.setLibraryPath(QString());
    EXPECT_TRUE(LastLibraryFile::recall(path).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(LastLibraryFile::pathBeside(path)));
}
