// A settings file that is there but may not be read by the user's account: the program runs on
// defaults, opens the library it last had, says why and what to do, and never writes over the
// file, whose content it does not know.
#include "settings/SettingsFixture.h"

#include "library/LibraryService.h"
#include "settings/LastLibraryFile.h"
#include "shell/AppEnvironment.h"
#include "shell/AppLaunch.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelko;
using namespace pelko::test;

namespace {

constexpr uid_t otherAccount = 65534;

// The files of this test's home belong to another account, and this thread checks file access
// as that account, so that mode 000 denies it for real even to a test run as root. A test run by
// a normal user needs none of this: mode 000 denies the owner already.
class AsOtherAccount {
public:
    AsOtherAccount()
    {
        if (::geteuid() != 0) {
            m_works = true;
            return;
        }
        m_works = QProcess::execute("/bin/chown", {"-R", "65534:65534", TestEnvironment::root()}) == 0;
        if (m_works) {
            ::setfsgid(otherAccount);
            ::setfsuid(otherAccount);
        }
    }
    ~AsOtherAccount()
    {
        if (::geteuid() == 0) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    bool works() const { return m_works; }

private:
    bool m_works = false;
};

QByteArray readAsRoot(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

TEST(UnreadableSettings, RunOnDefaultsWithTheLastLibraryAndLeaveTheFileAsItWas)
{
    const QString library = LibraryService::create(TestEnvironment::makeFolder("home") + "/Films.pelko");
    const QString path = TestEnvironment::makeFolder("config") + "/settings.json";
    const QByteArray users = QJsonDocument(QJsonObject{{"currentLibraryPath", library},
                                                       {"hasCompletedOnboarding", true},
                                                       {"customYtDlpPath", "/opt/yt-dlp"},
                                                       {"subtitleFontSize", 30}})
                                 .toJson();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(users);
    }
    LastLibraryFile::remember(path, library);
    ASSERT_TRUE(QFile::setPermissions(path, {}));

    InMemoryKeychain keychain;
    RecordingUsage usage;
    {
        const AsOtherAccount other;
        if (!other.works())
            GTEST_SKIP() << "the test's home cannot be handed to another account";
        QFile denied(path);
        ASSERT_FALSE(denied.open(QIODevice::ReadOnly)) << "the account can still read its file";

        UserDefaults defaults(path);
        EXPECT_EQ(defaults.readFailure(), std::optional<int>(EACCES));
        EXPECT_TRUE(defaults.damagedCopyPath().isEmpty());
        EXPECT_TRUE(defaults.snapshot().isEmpty());

        AppEnvironment environment(defaults, keychain, &usage);
        EXPECT_TRUE(environment.library().isOpen());
        EXPECT_EQ(environment.settings().libraryPath(), library);
        EXPECT_TRUE(environment.settings().hasCompletedOnboarding()) << "the first run would come over the library";
        // What is changed now holds for the run.
        environment.settings().setCustomYtDlpPath("/usr/local/bin/yt-dlp");
        EXPECT_EQ(environment.settings().customYtDlpPath(), "/usr/local/bin/yt-dlp");
        environment.settings().setLibraryPath(QString());

        const AppLaunch::Notice notice = AppLaunch::unreadableSettingsNotice(path, *defaults.readFailure(), true);
        EXPECT_EQ(notice.title, "无法读取设置文件");
        EXPECT_TRUE(notice.message.startsWith("Pelko 没有权限读取设置文件“settings.json”")) << notice.message.toStdString();
        EXPECT_TRUE(notice.message.contains("原来的文件没有改动")) << notice.message.toStdString();
        EXPECT_TRUE(notice.message.contains("上次使用的资料库已重新打开")) << notice.message.toStdString();
    }

    // Nothing the user had is replaced: not the file, its mode, nor the note of the library.
    EXPECT_EQ(readAsRoot(path), users);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0u);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({"settings.json*"}, QDir::AllEntries | QDir::Hidden),
              QStringList{"settings.json"});
    EXPECT_EQ(LastLibraryFile::recall(path), library);
}

namespace {

enum class Standing { Own, OtherAccounts, FolderClosed, DiskError };

struct AdviceCase {
    const char *name;
    Standing standing;
    const char *says; // a part of the message, with {folder} and {file} for the paths
};

class UnreadableSettingsAdvice : public ::testing::TestWithParam<AdviceCase> {};

} // namespace

TEST_P(UnreadableSettingsAdvice, SaysWhatToType)
{
    const AdviceCase &c = GetParam();
    const QString folder = TestEnvironment::makeFolder("config");
    QString path = folder + "/settings.json";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    if (c.standing == Standing::OtherAccounts) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can hand a file to another account";
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), otherAccount, otherAccount), 0);
    }
    if (c.standing == Standing::FolderClosed)
        path = folder + "/closed/settings.json"; // a folder that cannot be entered shows nothing inside
    const int error = c.standing == Standing::DiskError ? EIO : EACCES;
    const AppLaunch::Notice notice = AppLaunch::unreadableSettingsNotice(path, error, false);
    const QString says = QString::fromUtf8(c.says)
                             .replace("{folder}", QFileInfo(path).absolutePath())
                             .replace("{file}", QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(notice.message.contains(says)) << c.name << ": " << notice.message.toStdString();
    EXPECT_FALSE(notice.message.contains("资料库")) << c.name << ": no library was opened";
}

INSTANTIATE_TEST_SUITE_P(
    Standings, UnreadableSettingsAdvice,
    ::testing::Values(AdviceCase{"Own", Standing::Own, "请在终端运行 chmod u+rw \"{file}\" 让你的账户可以读写它"},
                      AdviceCase{"OtherAccounts", Standing::OtherAccounts, "这个文件属于其他账户（可能曾用 sudo 运行过 Pelko），请在终端运行 sudo chown \"$USER\" \"{file}\""},
                      AdviceCase{"FolderClosed", Standing::FolderClosed, "请在终端运行 chmod u+rwx \"{folder}\" 让你的账户可以进入这个文件夹"},
                      AdviceCase{"DiskError", Standing::DiskError, "读取设置文件“settings.json”（在“{folder}”文件夹中）时出错（Input/output error）"}),
    [](const auto &info) { return std::string(info.param.name); });
