/*
 * Tests the content blocker over its whole life: which lists are enabled, how pages map to sites,
 * how compiled lists are named, and when lists are downloaded, compiled, loaded or dropped. A list
 * goes from its text file through the compiler into the store, and the setting
 * blockerCompiledLists names the stored pieces that a later start loads. Building another
 * ContentBlocker on the same Fixture stands for a restart. prepare() is awaited before the rules
 * are looked at, and rulesChanged announces installs that follow it.
 */
#include "blocker/ContentBlocker.h"
#include "blocker/RuleCompiler.h"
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

// Holds what outlasts a blocker: the list folder, the settings and the compiled lists. The store's
// path is built from folder, so folder must stay declared before it.
struct Fixture {
    QString folder = test::TestEnvironment::makeFolder(QStringLiteral("FilterLists"));
    UserDefaults defaults{QDir(test::TestEnvironment::root()).filePath(QStringLiteral("settings.json"))};
    RuleStore store{QDir(folder).filePath(QStringLiteral("Compiled"))};

    // Puts a list's text where the blocker looks for it, as "<id>.txt" in the folder, without any
    // record of a download. A failed open ends this function but not the test that called it.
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

    // A stored empty array is a choice of the user and must not be replaced by the default lists.
    f.defaults.setValue(QStringLiteral("blockerEnabledLists"), QJsonArray());
    f.defaults.setValue(QStringLiteral("blockerLastChecked"), QStringLiteral("not a date"));
    // This list is not enabled, yet its status is Ready, because the text on disk decides that.
    f.writeList(QStringLiteral("cookies"), "[Adblock Plus 2.0]\n");
    const ContentBlocker stored(f.folder, f.defaults, f.store);
    EXPECT_TRUE(stored.enabled().isEmpty());
    EXPECT_FALSE(stored.lastChecked().isValid());
    EXPECT_EQ(stored.status(QStringLiteral("cookies")).kind, Kind::Ready);
    // No download was recorded, so no date may be claimed for the list; the file's own time would
    // give the current year.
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
    // The first two pages share the site news.example, which is stored once. a.example is added
    // last but stands first, as the sites are kept sorted. about:blank has no site and adds
    // nothing.
    blocker.setBlocking(false, QUrl(QStringLiteral("https://www.news.example/x")));
    blocker.setBlocking(false, QUrl(QStringLiteral("https://news.example/y")));
    blocker.setBlocking(false, QUrl(QStringLiteral("https://a.example/")));
    blocker.setBlocking(false, QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(f.defaults.stringList(QStringLiteral("blockerUnblockedSites")), (QStringList{"a.example", "news.example"}));
    EXPECT_FALSE(blocker.isBlocking(QUrl(QStringLiteral("https://WWW.NEWS.example/"))));
    // Unblocking covers the exact site, not its subdomains.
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
    // Pins the name made from fixed ids and times. Stored pieces are found again by this name, so
    // a change in how it is made would leave the lists of earlier runs unused.
    EXPECT_EQ(RuleListIdentifiers::base({{"ads", 12.5}, {"privacy", 0.0}}), QStringLiteral("blocker-87de1acddee8d4e6"));
    Fixture f;
    f.defaults.setValue(QStringLiteral("blockerEnabledLists"), QJsonArray{"ads", "privacy"});
    {
        const ContentBlocker blocker(f.folder, f.defaults, f.store);
        // Both lists are enabled, but neither has its text on disk, so there is nothing to name.
        EXPECT_TRUE(blocker.compiledIdentifiers().isEmpty());
    }
    f.writeList(QStringLiteral("ads"), "||a.example^\n");
    f.writeList(QStringLiteral("china"), "||c.example^\n"); // not enabled: not part of the base
    // A text without a recorded download counts with the time 0.0.
    const QString base = RuleListIdentifiers::base({{"ads", 0.0}});
    const ContentBlocker blocker(f.folder, f.defaults, f.store);
    // With no pieces stored under this base, a single piece "#0" is assumed.
    EXPECT_EQ(blocker.compiledIdentifiers(), QStringList{base + "#0"});
    // A piece that failed before (index 1 missing) is not compiled again at every start.
    f.defaults.setValue(QStringLiteral("blockerCompiledLists"), QJsonArray{base + "#0", base + "#2"});
    // The same blocker now answers differently, since the stored setting is read at the call and
    // not kept from the constructor.
    EXPECT_EQ(blocker.compiledIdentifiers(), (QStringList{base + "#0", base + "#2"}));
    // A piece of another base belongs to other lists or other dates, so it is ignored and the
    // answer falls back to "#0".
    f.defaults.setValue(QStringLiteral("blockerCompiledLists"), QJsonArray{"blocker-0000000000000000#0"});
    EXPECT_EQ(blocker.compiledIdentifiers(), QStringList{base + "#0"});
}

// Holds one rule of each kind that the tests look at: a blocked host, a hidden element and a
// blocked pop-up.
constexpr const char *adsList = "[Adblock Plus 2.0]\n! Title: test\n||tracker.example^\n##.sidebar-ad\n||pop.example^$popup\n";

// Fresh start: nothing installed, the enabled list is downloaded from its sources, compiled
// and installed; a restart finds the stored lists and fetches and compiles nothing.
TEST(ContentBlocker, DownloadsCompilesInstallsAndReusesTheStoredLists)
{
    test::LoopbackServer server;
    server.setFallback([](const test::HttpRequest &) { return test::HttpResponse::text(200, adsList); });
    // Must be set before a blocker is prepared, or the download would go to the real hosts. The
    // variable outlives this test, so a later test that needs the catalogue's own sources has to
    // unset it.
    qputenv("PELKO_FILTER_LISTS_BASE", server.url(QStringLiteral("/")).toString().chopped(1).toUtf8());
    // The scriptlet release check meets the same server, which offers no release.
    qputenv("PELKO_RELEASE_HOST", server.url(QStringLiteral("/")).toString().toUtf8());
    qputenv("PELKO_RELEASE_API_HOST", server.url(QStringLiteral("/")).toString().toUtf8());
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
        // prepare() does not wait for the download: on a first start it returns with no rules
        // installed.
        EXPECT_TRUE(blocker.rules().isEmpty());
        // Looks at the rules and not at the count of signals, because rulesChanged may also
        // announce an install that leaves the rules empty.
        while (blocker.rules().isEmpty())
            ASSERT_TRUE(rules.wait(20000));
        EXPECT_EQ(blocker.status(QStringLiteral("ads")).kind, Kind::Ready);
        EXPECT_TRUE(blocker.rules().blocks(tracker));
        EXPECT_TRUE(blocker.popupFilter().decide(QUrl(QStringLiteral("https://pop.example/")), QUrl(QStringLiteral("https://a.example/"))));
        // The setting and the store must name the same pieces, or the next start could not load
        // what this one compiled.
        EXPECT_EQ(f.defaults.stringList(QStringLiteral("blockerCompiledLists")), blocker.compiledIdentifiers());
        EXPECT_EQ(f.store.identifiers(), blocker.compiledIdentifiers());
        EXPECT_TRUE(blocker.lastChecked().isValid());
        EXPECT_EQ(hooks, 3); // the empty install at start, the scriptlet scripts, the compiled lists
        EXPECT_EQ(QDir(f.folder).entryList({QStringLiteral("*.popups.json")}).size(), 1);
        EXPECT_EQ(QDir(f.folder).entryList({QStringLiteral("*.popups.rules")}).size(), 1);
    }
    // Forgets the downloads of the first start, so the requests checked below belong to the
    // restart.
    server.clearLog();
    {
        ContentBlocker blocker(f.folder, f.defaults, f.store);
        int hooks = 0;
        blocker.setOnRulesChange([&] { ++hooks; });
        test::await(blocker.prepare());
        // Checked without waiting for a signal: stored lists are in place when prepare() returns.
        EXPECT_TRUE(blocker.rules().blocks(tracker));
        EXPECT_EQ(hooks, 1); // the scriptlet scripts only
        EXPECT_FALSE(blocker.userScripts().main.has_value()); // no scriptlet release installed
        const QList<test::HttpRequest> requests = server.requests();
        // Looks for list files alone, since the scriptlet release check may still send requests to
        // this server.
        EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const test::HttpRequest &r) { return r.path.endsWith(".txt"); }));
    }
    // Switching the list off installs nothing but keeps its built files for the rest of the run:
    // on again, it is installed from them, not compiled from its text again.
    {
        ContentBlocker blocker(f.folder, f.defaults, f.store);
        test::await(blocker.prepare());
        const QStringList built = blocker.compiledIdentifiers();
        QSignalSpy rules(&blocker, &ContentBlocker::rulesChanged);
        blocker.setEnabled(QStringLiteral("ads"), false);
        // The signal may already have come inside setEnabled(). Waiting then would be for a second
        // one and could run into the timeout.
        if (rules.isEmpty())
            ASSERT_TRUE(rules.wait(20000));
        EXPECT_TRUE(blocker.rules().isEmpty());
        // The compiled pieces stay in the store although no list is installed.
        EXPECT_EQ(f.store.identifiers(), built);
        EXPECT_EQ(QDir(f.folder).entryList({QStringLiteral("*.popups.rules")}).size(), 1);
        // A text the built lists do not hold tells a compile from a reuse.
        f.writeList(QStringLiteral("ads"), "||tracker.example^\n||other.example^\n");
        rules.clear();
        blocker.setEnabled(QStringLiteral("ads"), true);
        while (blocker.rules().isEmpty())
            ASSERT_TRUE(rules.wait(20000));
        EXPECT_TRUE(blocker.rules().blocks(tracker));
        EXPECT_FALSE(blocker.rules().blocks(RuleRequest::make(QUrl(QStringLiteral("https://other.example/p.gif")),
                                                               QUrl(QStringLiteral("https://news.example/")), ResourceType::Image)))
            << "compiled from the text again";
        EXPECT_EQ(blocker.compiledIdentifiers(), built);
    }
    // At the next start, what is switched off is built no more.
    {
        ContentBlocker blocker(f.folder, f.defaults, f.store);
        test::await(blocker.prepare());
        QSignalSpy rules(&blocker, &ContentBlocker::rulesChanged);
        blocker.setEnabled(QStringLiteral("ads"), false);
        if (rules.isEmpty())
            ASSERT_TRUE(rules.wait(20000));
        // Shares the folder, settings and store with the blocker above, which has just switched
        // the list off, and so sees what a next start would find.
        ContentBlocker restarted(f.folder, f.defaults, f.store);
        test::await(restarted.prepare());
        EXPECT_TRUE(restarted.rules().isEmpty());
        EXPECT_TRUE(f.store.identifiers().isEmpty());
        // With no list enabled there may be no pop-up filter at all, or one for the empty set
        // under the name "none".
        EXPECT_TRUE(QDir(f.folder).entryList({QStringLiteral("*.popups.json")}).isEmpty() ||
                    QDir(f.folder).entryList({QStringLiteral("*.popups.json")}) == QStringList{"none.popups.json"});
    }
}


// A real, large list, so that its loading takes far longer than that of the two small lists stored
// after it. The test fails, and is not skipped, where the file is absent.
const QString easyListFile = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/easylist.txt");

// A returning user's set of three stored lists (EasyList first, the largest and the last to
// load; two small ones after it) starts whole and in its order, without a compile. When one of
// them or the pop-up filter cannot be loaded, the blocker compiles the list file again.
TEST(ContentBlocker, StoredListsLoadWholeInTheirOrderOrAreRebuilt)
{
    ASSERT_TRUE(QFile::exists(easyListFile)) << "scripts/setup installs webext-ublock-origin-chromium";
    qunsetenv("PELKO_FILTER_LISTS_BASE");
    // Remove deletes the file; Damage puts a file in its place that exists but cannot be parsed.
    enum class Harm { None, Remove, Damage };
    // The file harmed, inside the filter-list folder; "BASE" stands for the lists' base.
    const struct {
        const char *name;
        const char *file;
        Harm harm;
    } cases[] = {
        {"all stored", "", Harm::None},
        {"the middle list missing", "Compiled/BASE#1.json", Harm::Remove},
        {"the last list damaged", "Compiled/BASE#2.json", Harm::Damage},
        {"the pop-up filter missing", "BASE.popups.json", Harm::Remove},
    };
    const QUrl page(QStringLiteral("https://news.example/"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        QFile easyList(easyListFile);
        ASSERT_TRUE(easyList.open(QIODevice::ReadOnly));
        f.writeList(QStringLiteral("ads"), easyList.readAll());
        // Downloaded and checked a moment ago from the catalogue's sources: a start only loads.
        FilterListSaved saved{QDateTime::currentDateTimeUtc(), QStringList(), std::nullopt};
        // The first list of the catalogue is taken as "ads", the id under which the record is
        // saved below. The addresses are written fully encoded.
        for (const QUrl &source : ContentBlocker::lists().first().sources)
            saved.sources->append(source.toString(QUrl::FullyEncoded));
        QFile savedFile(QDir(f.folder).filePath(SavedListsFile::fileName));
        ASSERT_TRUE(savedFile.open(QIODevice::WriteOnly));
        savedFile.write(SavedListsFile::encode({{QStringLiteral("ads"), saved}}));
        // Closed here so that the record is on disk before the blockers below read it.
        savedFile.close();
        f.defaults.setValue(QStringLiteral("blockerEnabledLists"), QJsonArray{"ads"});
        f.defaults.setValue(QStringLiteral("blockerLastChecked"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        f.defaults.setValue(QStringLiteral("blockerScriptletRelease"), QStringLiteral("none"));
        // Left empty for now, so that the blocker on the next line names its lists with the plain
        // "#0" from which the base is cut.
        f.defaults.setValue(QStringLiteral("blockerCompiledLists"), QJsonArray());

        // The base depends on the download time saved above, so a short-lived blocker is asked for
        // it: "<base>#0" is cut at "#". An empty answer gives an empty base and stops the test at
        // the next line.
        const QString base = ContentBlocker(f.folder, f.defaults, f.store).compiledIdentifiers().value(0).section(QLatin1Char('#'), 0, 0);
        ASSERT_FALSE(base.isEmpty());
        const CompiledRules easy = RuleCompiler::compileFilterFiles({QDir(f.folder).filePath(QStringLiteral("ads.txt"))});
        // EasyList has to fit in one piece: a rebuild then ends with "#0" alone, which can be told
        // from the three stored pieces.
        ASSERT_EQ(easy.lists.size(), 1);
        // Nothing in ads.txt yields the markers of the two small lists. Their rules are therefore
        // present after loading the stored set and gone after a rebuild from the text.
        const QList<QByteArray> jsons{easy.lists.first(), RuleCompiler::compileTexts({"##.second-list\n"}).lists.value(0),
                                      RuleCompiler::compileTexts({"##.third-list\n||third.example^\n"}).lists.value(0)};
        QStringList identifiers;
        QList<std::shared_ptr<const RuleSet>> stored;
        for (qsizetype i = 0; i < jsons.size(); ++i) {
            identifiers << base + QLatin1Char('#') + QString::number(i);
            // compile() writes the piece into the store and returns its rule set, which is kept
            // for the comparison below.
            stored << test::await(f.store.compile(identifiers.last(), jsons[i]));
            ASSERT_NE(stored.last(), nullptr);
        }
        // One pop-up filter serves the whole set. Its file lies beside the list texts and not in
        // the store, so the test writes it itself.
        QFile popupFile(RuleCompiler::popupFilePath(f.folder, identifiers));
        ASSERT_TRUE(popupFile.open(QIODevice::WriteOnly));
        popupFile.write(easy.popupRules);
        popupFile.close();
        // From here on the settings describe a finished earlier run: three pieces, in the order in
        // which they must be loaded.
        f.defaults.setValue(QStringLiteral("blockerCompiledLists"), QJsonArray{identifiers[0], identifiers[1], identifiers[2]});

        const bool whole = c.harm == Harm::None;
        // "Compiled/BASE#1.json" becomes the path of the second piece. In the unharmed case the
        // name is empty, the path is the folder itself, and it is not touched.
        const QString harmed = QDir(f.folder).filePath(QString::fromLatin1(c.file).replace(QLatin1String("BASE"), base));
        if (!whole)
            ASSERT_TRUE(QFile::remove(harmed));
        if (c.harm == Harm::Damage) {
            // chopped(5) cuts ".json" to reach the file of the same piece ending in ".rules". It
            // is removed so that the list cannot be loaded from there, past the damaged JSON.
            QFile::remove(harmed.chopped(5) + QStringLiteral(".rules"));
            QFile file(harmed);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // JSON that breaks off in the middle of an object, as after an interrupted write.
            file.write("[{\"trigger\":");
        }

        ContentBlocker blocker(f.folder, f.defaults, f.store);
        int hooks = 0;
        blocker.setOnRulesChange([&] { ++hooks; });
        // Unlike a first download, a rebuild from the text on disk is complete when prepare()
        // returns, so the checks below need no wait.
        test::await(blocker.prepare());
        // The engine to compare with: the three stored sets in order, or EasyList alone where a
        // rebuild is expected.
        const RuleEngine wanted(whole ? stored : QList<std::shared_ptr<const RuleSet>>{RuleStore::parse(easy.lists.first())});
        // Stops the test on a different count, since the loop below reads both lists by the same
        // index.
        ASSERT_EQ(blocker.rules().lists().size(), wanted.lists().size());
        for (qsizetype i = 0; i < wanted.lists().size(); ++i)
            EXPECT_EQ(blocker.rules().lists()[i]->stats().rules, wanted.lists()[i]->stats().rules) << i;
        const QStringList hidden = blocker.rules().hiddenSelectors(page);
        // Compared as a bool, because EXPECT_EQ would print both long lists on a mismatch.
        EXPECT_TRUE(hidden == wanted.hiddenSelectors(page)) << "the hidden selectors differ in content or order";
        // Keeps two equal but nearly empty results from passing.
        EXPECT_GT(hidden.size(), 100);
        EXPECT_EQ(hidden.contains(QStringLiteral(".third-list")), whole);
        // The small lists give one selector each, so in the right order these two are neighbours.
        // If both were missing, -1 + 1 would not equal -1, and the check would fail too.
        if (whole)
            EXPECT_EQ(hidden.indexOf(QStringLiteral(".second-list")) + 1, hidden.indexOf(QStringLiteral(".third-list")));
        // The rule for third.example is in the third stored list and not in ads.txt, so it blocks
        // just when the stored set was loaded.
        EXPECT_EQ(blocker.rules().blocks(RuleRequest::make(QUrl(QStringLiteral("https://third.example/a.js")), page, ResourceType::Script)),
                  whole);
        // A rebuild installs the compiled list in place of the stored ones.
        const QStringList installed = whole ? identifiers : QStringList{identifiers.first()};
        // After a rebuild, "#1" and "#2" must be gone from both the setting and the store, or the
        // next start would load old pieces next to the new one.
        EXPECT_EQ(f.defaults.stringList(QStringLiteral("blockerCompiledLists")), installed);
        EXPECT_EQ(f.store.identifiers(), installed);
        EXPECT_EQ(hooks, whole ? 1 : 2); // the scriptlet scripts, and a rebuild's install
        EXPECT_EQ(blocker.status(QStringLiteral("ads")).kind, Kind::Ready);
    }
}

} // namespace
