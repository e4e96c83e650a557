#include "GeneralPageModel.h"

#include "blocker/BlockerNetwork.h"
#include "feedback/FeedbackCenter.h"
#include "platform/SecretWriter.h"
#include "settings/ProxyCredentials.h"
#include "settings/SettingsFixture.h"
#include "shell/AppUpdater.h"
#include "support/LoopbackServer.h"
#include "support/TestTask.h"

#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

using namespace std::chrono_literals;

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

struct SectionRow {
    const char *key;
    const char *title;
    const char *footer;
};

TEST(GeneralPageSections, ComeInOrderWithTheirTexts)
{
    const SectionRow rows[] = {
        {"library", "资料库", "每部影片是资料库里的一个文件夹，视频、封面、字幕和 item.json 都是普通文件。切换资料库会停止进行中的任务。"},
        {"language", "语言", ""},
        {"updates", "更新", ""},
        {"playback", "播放", ""},
        {"tools", "", ""},
        {"network", "网络", "只有会员、年龄限制等需要登录的视频才用得到。读取失败时会自动改为不登录下载。"},
        {"privacy", "隐私", "只记录用了哪些功能，帮助改进 Pelko。不会发送链接、片名、字幕内容或 API Key。"},
        {"feedback", "反馈", ""},
    };
    GeneralPageModel page;
    page.setUpdatesConfigured(true);
    const QVariantList sections = page.sections();
    ASSERT_EQ(sections.size(), std::size(rows));
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const QVariantMap section = sections[i].toMap();
        EXPECT_EQ(section["key"].toString(), rows[i].key);
        EXPECT_EQ(section["title"].toString(), QString::fromUtf8(rows[i].title)) << rows[i].key;
        EXPECT_EQ(section["footer"].toString(), QString::fromUtf8(rows[i].footer)) << rows[i].key;
    }

    // Without an update-signing key there is no updates section.
    page.setUpdatesConfigured(false);
    QStringList keys;
    for (const QVariant &section : page.sections())
        keys << section.toMap()["key"].toString();
    EXPECT_EQ(keys, QStringList({"library", "language", "playback", "tools", "network", "privacy", "feedback"}));
    GeneralPageModel shipped;
    EXPECT_EQ(shipped.sections().size(), 7) << "this build carries no signing key";
}

// The updates section follows the updater it is given: present with a signing key, and its
// button asks the updater only while a check can start.
TEST(GeneralPageUpdates, FollowTheUpdater)
{
    GeneralPageModel page;
    AppUpdater unsigned_;
    page.setUpdater(&unsigned_);
    EXPECT_EQ(page.sections().size(), 7);
    EXPECT_FALSE(page.canCheckForUpdates());

    AppUpdater configured(QStringLiteral("test-signing-key"));
    QSignalSpy checks(&configured, &AppUpdater::checkRequested);
    page.setUpdater(&configured);
    ASSERT_EQ(page.sections().size(), 8);
    EXPECT_EQ(page.sections()[2].toMap()["key"], "updates");
    EXPECT_TRUE(page.canCheckForUpdates());
    page.checkForUpdates();
    EXPECT_EQ(checks.size(), 1);
    page.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(configured.automaticallyChecksForUpdates());
    EXPECT_TRUE(page.automaticallyChecksForUpdates());
    EXPECT_EQ(page.versionTitle(), "当前版本 " + GeneralPageModel::versionLine());
}

TEST(GeneralPageTexts, RowsAndLanguagesReadAsShown)
{
    GeneralPageModel page;
    const std::pair<const char *, const char *> labels[] = {
        {"currentLibrary", "当前资料库"}, {"reveal", "在文件管理器中显示"}, {"switch", "切换"},
        {"openOther", "打开其他资料库…"}, {"newLibrary", "新建资料库…"}, {"language", "界面语言"},
        {"relaunchNote", "重新打开 Pelko 后生效"}, {"relaunch", "重新打开"}, {"autoFullScreen", "打开影片时全屏"},
        {"cookieBrowser", "使用浏览器登录信息"}, {"decline", "暂不使用"}, {"proxy", "代理"},
        {"usageData", "发送匿名使用数据"}, {"writeToDeveloper", "直接写给开发者"}, {"writeFeedback", "写反馈…"},
    };
    for (const auto &[name, expected] : labels)
        EXPECT_EQ(page.label(name), QString::fromUtf8(expected)) << name;
    EXPECT_EQ(page.label("nothing"), "");
}

// The interface-language picker offers only the languages the build has string tables for:
// this build shows Simplified Chinese, its source language, and nothing that "重新打开"
// would not show. A stored choice the build has no table for stays listed, saying so.
struct LanguagePickerCase {
    const char *name;
    std::optional<QList<AppLanguage>> tables; // none: this build's own
    AppLanguage stored;
    QStringList names;
    int index;
};
class GeneralPageLanguages : public SettingsTest, public ::testing::WithParamInterface<LanguagePickerCase> {};

TEST_P(GeneralPageLanguages, OfferOnlyWhatTheBuildCanShow)
{
    const auto settings = load();
    settings->setAppLanguage(GetParam().stored);
    GeneralPageModel page;
    if (GetParam().tables)
        page.setLanguageTables(*GetParam().tables);
    page.setSettings(settings.get());
    EXPECT_EQ(page.languageNames(), GetParam().names);
    EXPECT_EQ(page.languageIndex(), GetParam().index);
    // The last entry is the one picked by its index.
    page.setLanguageIndex(int(GetParam().names.size()) - 1);
    EXPECT_EQ(page.languageIndex(), int(GetParam().names.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, GeneralPageLanguages, ::testing::Values(
    LanguagePickerCase{"ThisBuild", std::nullopt, AppLanguage::System, {"跟随系统", "简体中文"}, 0},
    LanguagePickerCase{"ThisBuildChinese", std::nullopt, AppLanguage::SimplifiedChinese, {"跟随系统", "简体中文"}, 1},
    LanguagePickerCase{"WithEnglishTables", QList<AppLanguage>{AppLanguage::SimplifiedChinese, AppLanguage::English},
                       AppLanguage::English, {"跟随系统", "简体中文", "English"}, 2},
    LanguagePickerCase{"StoredWithoutItsTables", std::nullopt, AppLanguage::Japanese,
                       {"跟随系统", "简体中文", "日本語（这个版本没有这种界面语言）"}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GeneralPageContacts, FourLinksWithArrowsAndAMailSubject)
{
    GeneralPageModel page;
    const QVariantList contacts = page.contacts();
    ASSERT_EQ(contacts.size(), 4);
    QStringList titles;
    for (const QVariant &contact : contacts) {
        const QVariantMap row = contact.toMap();
        titles << row["title"].toString();
        EXPECT_TRUE(row["text"].toString().endsWith(QString::fromUtf8(" ↗"))) << row["title"].toString().toStdString();
        const QUrl url = row["url"].toUrl();
        EXPECT_TRUE(url.scheme() == "https" || url.scheme() == "mailto");
        EXPECT_FALSE(row["text"].toString().contains("://"));
    }
    EXPECT_EQ(titles, QStringList({"Discord", "邮件", "X", "Telegram"}));
    EXPECT_TRUE(contacts[2].toMap()["text"].toString().startsWith('@'));

    EXPECT_EQ(GeneralPageModel::versionLine("1.4.2", "87"), "1.4.2 (87)");
    EXPECT_EQ(GeneralPageModel::versionLine("", ""), " ()");
    const QUrl mail = GeneralPageModel::contactMailURL();
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_TRUE(mail.path().contains('@'));
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), "Pelko " + GeneralPageModel::versionLine());
    EXPECT_EQ(contacts[1].toMap()["text"].toString(), mail.path() + QString::fromUtf8(" ↗"));
}

TEST(GeneralPageProxy, IsCheckedBeforeItIsUsed)
{
    struct Case {
        const char *text;
        bool usable;
        const char *why;
    };
    const Case cases[] = {
        {"", true, ""},
        {"   ", true, ""},
        {"http://127.0.0.1:7890", true, ""},
        {"127.0.0.1:7890", true, "a bare host and port is HTTP"},
        {"socks5://proxy.lan:1080", true, ""},
        {"HTTPS://proxy.lan:443", true, ""},
        {"ftp://proxy.lan:21", false, "not a proxy scheme"},
        {"http://:8080", false, "no host"},
        {"http://proxy.lan", false, "no port"},
        {"http://proxy.lan:0", false, "port out of range"},
        {"http://proxy.lan:70000", false, "port out of range"},
        {"http://proxy.lan:8080/path", false, "a path"},
        {"http://user:secret@proxy.lan:8080", true, "the user and password go to the keyring"},
        {"http://user:p@ss@proxy.lan:8080", true, "the last @ ends the user info"},
        {"user@:8080", false, "no host"},
        {"user:secret@", false, "a login alone"},
        {"代理", false, "not an address"},
    };
    for (const Case &each : cases)
        EXPECT_EQ(!GeneralPageModel::proxyProblem(QString::fromUtf8(each.text)).has_value(), each.usable)
            << each.text << " " << each.why;
}

TEST_F(SettingsTest, AProxyIsStoredOnlyWhenUsable)
{
    const auto settings = load();
    GeneralPageModel page;
    page.setSettings(settings.get());
    EXPECT_TRUE(page.commitProxy(" http://127.0.0.1:7890 "));
    EXPECT_EQ(settings->proxy(), "http://127.0.0.1:7890");
    EXPECT_EQ(page.proxyError(), "");

    EXPECT_FALSE(page.commitProxy("ftp://proxy.lan:21"));
    EXPECT_EQ(settings->proxy(), "http://127.0.0.1:7890") << "the last usable proxy stays";
    EXPECT_FALSE(page.proxyError().isEmpty());
    EXPECT_EQ(stored().value("proxy").toString(), "http://127.0.0.1:7890");

    EXPECT_FALSE(page.commitProxy("http://proxy.lan"));
    EXPECT_TRUE(page.proxyError().contains("端口"));
    EXPECT_TRUE(page.commitProxy(""));
    EXPECT_EQ(settings->proxy(), "");
    EXPECT_EQ(page.proxyError(), "");
}

// A proxy that needs a login: the address goes to the settings file, the user and password to
// the keyring; the field shows the user alone, and connections carry both to the proxy.
TEST_F(SettingsTest, AProxyLoginIsKeptInTheKeyringAndReachesTheProxy)
{
    LoopbackServer proxy;
    proxy.setFallback([](const HttpRequest &request) {
        if (request.header("Proxy-Authorization").isEmpty())
            return HttpResponse::text(407, "login").withHeader("Proxy-Authenticate", "Basic realm=\"lan\"");
        return HttpResponse::text(200, "through");
    });
    const QString address = QString("http://127.0.0.1:%1").arg(proxy.port());
    const auto settings = load();
    GeneralPageModel page;
    page.setSettings(settings.get());

    ASSERT_TRUE(page.commitProxy(QString("http://li%40lan:p:ss@127.0.0.1:%1").arg(proxy.port()))) << page.proxyError().toStdString();
    EXPECT_EQ(settings->proxy(), address);
    const QByteArray file = QJsonDocument(stored()).toJson();
    EXPECT_FALSE(file.contains("li%40lan") || file.contains("p:ss") || file.contains("li@lan")) << file.toStdString();
    EXPECT_EQ(keychain.get(ProxyCredentials::itemName()), QString("li%40lan:p%3Ass"));
    EXPECT_EQ(page.proxyText(), QString("http://li%40lan@127.0.0.1:%1").arg(proxy.port()));
    EXPECT_EQ(page.proxyNote(), "用户名和密码保存在系统钥匙环中");

    // The field's own text committed again keeps the password; the next start reads it back.
    ASSERT_TRUE(page.commitProxy(page.proxyText()));
    const auto reopened = load();
    EXPECT_EQ(reopened->proxyForConnections(), QString("http://li%40lan:p%3Ass@127.0.0.1:%1").arg(proxy.port()));

    // The content blocker's downloads go through it with the login.
    auto session = BlockerNetwork::makeSession(reopened->proxyForConnections());
    const BlockerNetwork::Reply reply = await(BlockerNetwork::get(*session, QUrl("http://lists.example/easylist.txt"), {}, {}));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "through");
    const QList<HttpRequest> seen = proxy.requests();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().header("Proxy-Authorization"), "Basic " + QByteArray("li@lan:p:ss").toBase64());

    // Another user without a password replaces the login; no proxy drops it.
    ASSERT_TRUE(page.commitProxy("http://guest@proxy.lan:8080"));
    EXPECT_EQ(keychain.get(ProxyCredentials::itemName()), QString("guest"));
    ASSERT_TRUE(page.commitProxy(""));
    EXPECT_FALSE(keychain.get(ProxyCredentials::itemName()));
    EXPECT_EQ(page.proxyNote(), "");
}

// A refusing keyring stores nothing: the old proxy stays, and the page says why.
TEST_F(SettingsTest, AProxyLoginTheKeyringRefusesChangesNothing)
{
    const auto settings = load();
    GeneralPageModel page;
    page.setSettings(settings.get());
    ASSERT_TRUE(page.commitProxy("http://127.0.0.1:7890"));
    keychain.setFailsWrites(true);
    EXPECT_FALSE(page.commitProxy("http://li:secret@proxy.lan:8080"));
    EXPECT_EQ(settings->proxy(), "http://127.0.0.1:7890");
    EXPECT_TRUE(page.proxyNote().contains("钥匙环")) << page.proxyNote().toStdString();
    EXPECT_TRUE(page.proxyNoteIsError());
}

// A login that an older version left in the settings file moves to the keyring at start.
TEST_F(SettingsTest, AProxyLoginInTheSettingsFileMovesToTheKeyring)
{
    seed(R"({"proxy": "socks5://li:secret@proxy.lan:1080"})");
    const auto settings = load();
    EXPECT_EQ(settings->proxy(), "socks5://proxy.lan:1080");
    EXPECT_EQ(stored().value("proxy").toString(), "socks5://proxy.lan:1080");
    EXPECT_EQ(keychain.get(ProxyCredentials::itemName()), QString("li:secret"));
    EXPECT_EQ(settings->proxyForConnections(), "socks5://li:secret@proxy.lan:1080");
}

// Through the SecretWriter into the user's real Secret Service, off the main thread.
TEST(GeneralPageKeyring, TheProxyLoginReachesTheRealSecretService)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    const QString service = "org.brindlecap.Pelko.test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SecretServiceKeychain keyring(service);
    UserDefaults defaults(TestEnvironment::makeFolder("keyring") + "/settings.json");
    AppSettings settings(defaults, keyring);
    auto writer = std::make_unique<SecretWriter>(keyring, 20ms);
    settings.proxyCredentials()->setSecretWriter(writer.get());
    {
        GeneralPageModel page;
        page.setSettings(&settings);
        ASSERT_TRUE(page.commitProxy("http://li:secret@proxy.lan:3128"));
        EXPECT_EQ(page.proxyNote(), "正在保存到系统钥匙环…");
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.proxyNote() == "用户名和密码已保存到系统钥匙环"; }, 10000))
            << page.proxyNote().toStdString();
        QProcess lookup;
        lookup.start("secret-tool", {"lookup", "service", service, "account", ProxyCredentials::itemName()});
        ASSERT_TRUE(lookup.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(lookup.readAllStandardOutput()), "li:secret");
        ASSERT_TRUE(page.commitProxy(""));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.proxyNote() == "已从系统钥匙环删除"; }, 10000));
    }
    settings.proxyCredentials()->setSecretWriter(nullptr);
    writer.reset();
    EXPECT_FALSE(keyring.get(ProxyCredentials::itemName()));
    keyring.set(std::nullopt, "model-list-signing-key");
}

TEST_F(SettingsTest, PickingAnotherLanguageAsksForARelaunchUntilPickedBack)
{
    const auto settings = load();
    GeneralPageModel page;
    page.setSettings(settings.get());
    EXPECT_EQ(page.languageIndex(), 0);
    EXPECT_FALSE(page.needsRelaunch());
    page.setLanguageIndex(1);
    EXPECT_EQ(settings->appLanguage(), AppLanguage::SimplifiedChinese);
    EXPECT_TRUE(page.needsRelaunch());
    page.setLanguageIndex(0);
    EXPECT_FALSE(page.needsRelaunch());
    page.setLanguageIndex(9);
    EXPECT_EQ(settings->appLanguage(), AppLanguage::System);

    page.setAutoFullScreen(!page.autoFullScreen());
    EXPECT_EQ(settings->cinemaAutoFullScreen(), page.autoFullScreen());
    page.setSharesUsageData(false);
    EXPECT_FALSE(settings->sharesUsageData());
}

// The browser-data permission: a closed folder asks at once when chosen, shows the lock row,
// and the row goes when the folder opens or the choice is declined.
TEST_F(SettingsTest, AClosedBrowserFolderAsksWhenChosenAndClearsWhenReadable)
{
    const auto settings = load();
    bool closed = true;
    QList<CookieBrowser> shown;
    GeneralPageModel page;
    page.setInstalledBrowsers([] { return QList<CookieBrowser>{CookieBrowser::None, CookieBrowser::Chrome, CookieBrowser::Firefox}; });
    page.setAccessCheck([&closed](CookieBrowser browser) { return closed && browser == CookieBrowser::Chrome; });
    page.setGuidePresenter([&shown](CookieBrowser browser) { shown << browser; });
    page.setSettings(settings.get());
    EXPECT_EQ(page.browserNames(), QStringList({"不使用", "Chrome", "Firefox"}));
    EXPECT_EQ(page.browserIndex(), 0);
    EXPECT_FALSE(page.browserBlocked());

    page.chooseBrowser(2);
    EXPECT_EQ(settings->cookieBrowser(), CookieBrowser::Firefox);
    EXPECT_FALSE(page.browserBlocked());
    EXPECT_FALSE(page.showsAccessPrompt());

    page.chooseBrowser(1);
    EXPECT_TRUE(page.browserBlocked());
    EXPECT_TRUE(page.showsAccessPrompt());
    EXPECT_EQ(page.accessPromptTitle(), "允许 Pelko 读取 Chrome 的登录信息");
    EXPECT_EQ(page.accessLine(), "Pelko 无法读取 Chrome 的数据");
    EXPECT_TRUE(page.accessDetail().contains("google-chrome"));
    page.declineBrowser();
    EXPECT_EQ(settings->cookieBrowser(), CookieBrowser::None);
    EXPECT_FALSE(page.browserBlocked());
    EXPECT_FALSE(page.showsAccessPrompt());

    page.chooseBrowser(1);
    page.openAccessGuide();
    EXPECT_EQ(shown, QList<CookieBrowser>{CookieBrowser::Chrome});
    EXPECT_FALSE(page.showsAccessPrompt());
    EXPECT_TRUE(page.browserBlocked());
    closed = false;
    page.checkBrowserAccess(); // as on the way back to the program
    EXPECT_FALSE(page.browserBlocked());

    // A page opened with a closed browser already chosen shows the row but does not ask.
    closed = true;
    GeneralPageModel reopened;
    reopened.setAccessCheck([&closed](CookieBrowser browser) { return closed && browser == CookieBrowser::Chrome; });
    reopened.setSettings(settings.get());
    EXPECT_TRUE(reopened.browserBlocked());
    EXPECT_FALSE(reopened.showsAccessPrompt());
}

TEST(GeneralPageFeedback, AlwaysOpensTheGeneralReport)
{
    FeedbackCenter &center = FeedbackCenter::shared();
    center.dismiss();
    GeneralPageModel page;
    page.writeFeedback();
    ASSERT_TRUE(center.hasPending());
    EXPECT_EQ(center.pending()->source, FeedbackContext::Source::General);
    EXPECT_TRUE(center.pending()->lines.isEmpty());
    center.dismiss();
}

TEST(GeneralPageLibrary, NoLibraryShowsAnEmptyPathAndRevealDoesNothing)
{
    GeneralPageModel page;
    EXPECT_EQ(page.libraryPath(), "");
    page.revealLibrary();
    page.openOtherLibrary();
    page.newLibrary();
}

} // namespace
} // namespace pelko::test
