#include "blocker/ContentBlocker.h"
#include "blocker/RuleListIdentifiers.h"
#include "settings/UserDefaults.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

using Kind = FilterListStatus::Kind;

struct Fixture {
    QString folder = test::TestEnvironment::makeFolder(QStringLiteral("FilterLists"));
    UserDefaults defaults{QDir(test::TestEnvironment::root()).filePath(QStringLiteral("settings.json"))};
    RuleStore store{QDir(folder).filePath(QStringLiteral("Compiled"))};

    void writeList(const QString &id, const QByteArray &text) const
    {
        QFile file(QDir(folder).filePath(id + QStringLiteral(".txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST(ContentBlocker, FirstStartHasTheDefaultListsAndWritesNothing)
{
    Fixture f;
    const ContentBlocker blocker(f.folder, f.defaults, f.store);
    EXPECT_EQ(blocker.enabled(), (QStringList{"ads", "privacy", "china"}));
    for (const ContentBlocker::List &list : ContentBlocker::lists())
        EXPECT_EQ(blocker.status(list.id).kind, Kind::NotDownloaded) << list.id.toStdString();
    EXPECT_FALSE(f.defaults.contains(QStringLiteral("blockerEnabledLists")));
    EXPECT_FALSE(blocker.lastChecked().isValid());

    f.defaults.setValue(QStringLiteral("blockerEnabledLists"), QJsonArray());
    f.defaults.setValue(QStringLiteral("blockerLastChecked"), QStringLiteral("not a date"));
    f.writeList(QStringLiteral("cookies"), "[Adblock Plus 2.0]\n");
    const ContentBlocker stored(f.folder, f.defaults, f.store);
    EXPECT_TRUE(stored.enabled().isEmpty());
    EXPECT_FALSE(stored.lastChecked().isValid());
    EXPECT_EQ(stored.status(QStringLiteral("cookies")).kind, Kind::Ready);
    EXPECT_LT(stored.status(QStringLiteral("cookies")).date.date().year(), 2);
}

TEST(ContentBlocker, SitesDropOneLeadingWwwAndAPageWithoutHostIsBlocked)
{
    const struct {
        const char *url;
        std::optional<QString> site;
    } cases[] = {
        {"https://WWW.Example.COM/a", QStringLiteral("example.com")},
        {"https://m.example.com/", QStringLiteral("m.example.com")},
        {"https://www.www.example.com/", QStringLiteral("www.example.com")},
        {"https://www./", std::nullopt},
        {"file:///home/a.html", std::nullopt},
        {"about:blank", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContentBlocker::site(QUrl(QString::fromUtf8(c.url))), c.site) << c.url;

    Fixture f;
    ContentBlocker blocker(f.folder, f.defaults, f.store);
    blocker.setBlocking(false, QUrl(QStringLiteral("https://www.news.example/x")));
    blocker.setBlocking(false, QUrl(QStringLiteral("https://news.example/y")));
    blocker.setBlocking(false, QUrl(QStringLiteral("https://a.example/")));
    blocker.setBlocking(false, QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(f.defaults.stringList(QStringLiteral("blockerUnblockedSites")), (QStringList{"a.example", "news.example"}));
    EXPECT_FALSE(blocker.isBlocking(QUrl(QStringLiteral("https://WWW.NEWS.example/"))));
    EXPECT_TRUE(blocker.isBlocking(QUrl(QStringLiteral("https://m.news.example/"))));
    EXPECT_TRUE(blocker.isBlocking(QUrl(QStringLiteral("file:///tmp/a.html"))));
    blocker.setBlocking(true, QUrl(QStringLiteral("https://a.example/")));
    EXPECT_EQ(blocker.unblockedSites(), QStringList{"news.example"});
}

TEST(ContentBlocker, DisplayNamesFallBackToAnnoyances)
{
    EXPECT_EQ(ContentBlocker::displayName(QStringLiteral("ads")), QStringLiteral("广告"));
    EXPECT_EQ(ContentBlocker::displayName(QStringLiteral("cookies")), QStringLiteral("Cookie 提示"));
    EXPECT_EQ(ContentBlocker::displayName(QStringLiteral("nope")), QStringLiteral("烦人的弹窗"));
}

TEST(ContentBlocker, IdentifiersFollowTheReadyListsAndAcceptStoredPiecesOfTheirBase)
{
    EXPECT_EQ(RuleListIdentifiers::base({{"ads", 12.5}, {"privacy", 0.0}}), QStringLiteral("blocker-87de1acddee8d4e6"));
    Fixture f;
    f.defaults.setValue(QStringLiteral("blockerEnabledLists"), QJsonArray{"ads", "privacy"});
    {
        const ContentBlocker blocker(f.folder, f.defaults, f.store);
        EXPECT_TRUE(blocker.compiledIdentifiers().isEmpty());
    }
    f.writeList(QStringLiteral("ads"), "||a.example^\n");
    f.writeList(QStringLiteral("china"), "||c.example^\n"); // not enabled: not part of the base
    const QString base = RuleListIdentifiers::base({{"ads", 0.0}});
    const ContentBlocker blocker(f.folder, f.defaults, f.store);
    EXPECT_EQ(blocker.compiledIdentifiers(), QStringList{base + "#0"});
    // A piece that failed before (index 1 missing) is not compiled again at every start.
    f.defaults.setValue(QStringLiteral("blockerCompiledLists"), QJsonArray{base + "#0", base + "#2"});
    EXPECT_EQ(blocker.compiledIdentifiers(), (QStringList{base + "#0", base + "#2"}));
    f.defaults.setValue(QStringLiteral("blockerCompiledLists"), QJsonArray{"blocker-0000000000000000#0"});
    EXPECT_EQ(blocker.compiledIdentifiers(), QStringList{base + "#0"});
}

constexpr const char *adsList = "[Adblock Plus 2.0]\n! Title: test\n||tracker.example^\n##.sidebar-ad\n||pop.example^$popup\n";

// Fresh start: nothing installed, the enabled list is downloaded from its sources, compiled
// and installed; a restart finds the stored lists and fetches and compiles nothing.
TEST(ContentBlocker, DownloadsCompilesInstallsAndReusesTheStoredLists)
{
    test::LoopbackServer server;
    server.setFallback([](const test::HttpRequest &) { return test::HttpResponse::text(200, adsList); });
    qputenv("PELKO_FILTER_LISTS_BASE", server.url(QStringLiteral("/")).toString().chopped(1).toUtf8());
    Fixture f;
    f.defaults.setValue(QStringLiteral("blockerEnabledLists"), QJsonArray{"ads"});
    const RuleRequest tracker = RuleRequest::make(QUrl(QStringLiteral("https://tracker.example/p.gif")),
                                                  QUrl(QStringLiteral("https://news.example/")), ResourceType::Image);
    {
        ContentBlocker blocker(f.folder, f.defaults, f.store);
        int hooks = 0;
        blocker.setOnRulesChange([&] { ++hooks; });
        QSignalSpy rules(&blocker, &ContentBlocker::rulesChanged);
        test::await(blocker.prepare());
        EXPECT_TRUE(blocker.rules().isEmpty());
        while (blocker.rules().isEmpty())
            ASSERT_TRUE(rules.wait(20000));
        EXPECT_EQ(blocker.status(QStringLiteral("ads")).kind, Kind::Ready);
        EXPECT_TRUE(blocker.rules().blocks(tracker));
        EXPECT_TRUE(blocker.popupFilter().decide(QUrl(QStringLiteral("https://pop.example/")), QUrl(QStringLiteral("https://a.example/"))));
        EXPECT_EQ(f.defaults.stringList(QStringLiteral("blockerCompiledLists")), blocker.compiledIdentifiers());
        EXPECT_EQ(f.store.identifiers(), blocker.compiledIdentifiers());
        EXPECT_TRUE(blocker.lastChecked().isValid());
        EXPECT_EQ(hooks, 2); // the empty install at start, then the compiled lists
        EXPECT_EQ(QDir(f.folder).entryList({QStringLiteral("*.popups.json")}).size(), 1);
    }
    server.clearLog();
    {
        ContentBlocker blocker(f.folder, f.defaults, f.store);
        int hooks = 0;
        blocker.setOnRulesChange([&] { ++hooks; });
        test::await(blocker.prepare());
        EXPECT_TRUE(blocker.rules().blocks(tracker));
        EXPECT_EQ(hooks, 0);
        EXPECT_TRUE(server.requests().isEmpty());
    }
    // Switching the list off installs nothing and removes the stored list and pop-up file.
    {
        ContentBlocker blocker(f.folder, f.defaults, f.store);
        test::await(blocker.prepare());
        QSignalSpy rules(&blocker, &ContentBlocker::rulesChanged);
        blocker.setEnabled(QStringLiteral("ads"), false);
        if (rules.isEmpty())
            ASSERT_TRUE(rules.wait(20000));
        EXPECT_TRUE(blocker.rules().isEmpty());
        EXPECT_TRUE(f.store.identifiers().isEmpty());
        EXPECT_TRUE(QDir(f.folder).entryList({QStringLiteral("*.popups.json")}).isEmpty() ||
                    QDir(f.folder).entryList({QStringLiteral("*.popups.json")}) == QStringList{"none.popups.json"});
    }
}

} // namespace
