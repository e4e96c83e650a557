/*
 * Exercises finding, downloading, verifying and unpacking a scriptlet archive against a loopback
 * HTTP server, and then joining the unpacked files into user script text. The release fixture
 * points both release hosts at one local server and serves a small zip there; a test routes a
 * release listing or builds a release by hand and awaits the call. An install is checked against a
 * pin of tag and digest, and refusals are compared by error kind together with what is left on
 * disk. Pin parsing, host matching and script joining need no server and work on settings, plain
 * strings and a scratch folder.
 */
#include "blocker/BlockerErrors.h"
#include "blocker/BlockerNetwork.h"
#include "blocker/Scriptlets.h"
#include "common/Sha256Hex.h"
#include "process/ArchiveFixture.h"
#include "settings/UserDefaults.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::ArchiveEntry;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;

namespace {

// A file that cannot be opened reads as a marker text, so a failed comparison shows that the file
// is absent instead of looking like an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE can only be used in such a function. A failed assertion ends
// this helper alone; the calling test goes on. The bytes are flushed when the local QFile is
// destroyed on return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// toHex() yields lower-case digits, the form that pins are compared in.
QString digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}


// Two worlds times three names give six entries. Each one's content is its own world and file
// name, such as "main/scriptlet-end.js", so the installed bytes tell which entry landed where.
QList<ArchiveEntry> bundleEntries()
{
    QList<ArchiveEntry> entries;
    for (const char *world : {"main", "isolated"}) {
        for (const char *file : {"scriptlet-begin.js", "scriptlet-end.js", "ublock-filters.js"})
            entries.append({QStringLiteral("rulesets/scripting/scriptlet/%1/%2").arg(world, file),
                            QByteArray(world) + "/" + file, 0644});
    }
    return entries;
}

class ScriptletRelease : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both hosts lead to the same loopback server. A URL that reaches the same port under
        // another host name therefore still counts as off the site, which the refusal cases use.
        hosts.site = server.url("/");
        hosts.api = server.url("/");
        hosts.siteOverridden = hosts.apiOverridden = true;
        session = BlockerNetwork::makeSession(std::nullopt);
        blockerFolder = test::TestEnvironment::makeFolder(QStringLiteral("FilterLists"));
        // The destination is named but not created, so each test decides whether an older install
        // is there. It sits inside blockerFolder so that leftovers() can look at what lies beside
        // it.
        destination = blockerFolder + QStringLiteral("/Scriptlets");
        archive = test::makeArchive(bundleEntries(), test::ArchiveFormat::Zip);
        server.route("/download/v1/bundle.safari.zip", HttpResponse::file(archive));
    }

    // The assets text goes into the JSON unquoted, so a caller can pass an array or, to upset the
    // parser, an object. The extra "other" key stands for fields the parser has to ignore. Calling
    // this again replaces the answer of the same route.
    void serveRelease(const QByteArray &assets, const QByteArray &tag = "v1")
    {
        server.route("/repos/uBlockOrigin/uBOL-home/releases/latest",
                     HttpResponse::json("{\"tag_name\":\"" + tag + "\",\"assets\":" + assets + ",\"other\":1}"));
    }

    QByteArray asset(const QByteArray &name, const QByteArray &url) const
    {
        return "{\"name\":\"" + name + "\",\"browser_download_url\":\"" + url + "\"}";
    }

    QByteArray onSite(const QByteArray &path) const { return server.url(QString::fromUtf8(path)).toString().toUtf8(); }

    // Turns the outcome into one number that can be compared and printed: the kind of a
    // BlockerDownloadError, -1 for any other exception, and -2 when the install went through.
    int installFailure(const Scriptlets::Release &release, const Scriptlets::Pin &pin)
    {
        try {
            test::await(Scriptlets::install(release, *session, destination, pin, hosts));
        } catch (const BlockerDownloadError &error) {
            return int(error.kind());
        } catch (...) {
            return -1;
        }
        return -2;
    }

    // Collects whatever an install left behind, both beside the destination and in the temp folder
    // under the Pelko- prefix. The destination itself is taken out of the list, so an empty result
    // means that staging folders and downloads were cleared away.
    QStringList leftovers() const
    {
        QStringList names = QDir(blockerFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("Scriptlets"));
        names << QDir(QDir::tempPath()).entryList({"Pelko-*"}, QDir::AllEntries);
        return names;
    }

    // Declared before the session, so the session is destroyed first and the server outlives the
    // network manager that talks to it.
    LoopbackServer server;
    ToolReleaseHosts hosts;
    std::unique_ptr<QNetworkAccessManager> session;
    QString blockerFolder;
    QString destination;
    QByteArray archive;
};

TEST_F(ScriptletRelease, TheFirstSafariArchiveOnTheSiteIsTheRelease)
{
    // The Chromium archive is listed first on purpose: choosing by position instead of by the
    // .safari.zip ending would return the wrong URL.
    serveRelease("[" + asset("bundle.chromium.zip", onSite("/c.zip")) + "," +
                 asset("bundle.safari.zip", onSite("/download/v1/bundle.safari.zip")) + "]");
    const Scriptlets::Release release = test::await(Scriptlets::latestRelease(*session, hosts));
    EXPECT_EQ(release, (Scriptlets::Release{"v1", server.url("/download/v1/bundle.safari.zip")}));
    // One request is expected in all, so a lookup that asked twice would fail here even with the
    // right result.
    const auto asked = server.requestsTo("/repos/uBlockOrigin/uBOL-home/releases/latest");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].header("accept"), "application/vnd.github+json");
    EXPECT_EQ(asked[0].header("user-agent"), "Pelko");
}

TEST_F(ScriptletRelease, ReleasesWithoutAUsableArchiveAreRefused)
{
    // The same server and port, reached by another host name, so only a comparison of the host can
    // refuse it.
    const QByteArray elsewhere = "http://localhost:" + QByteArray::number(server.port()) + "/a.safari.zip";
    using Kind = BlockerDownloadError::Kind;
    // The first Safari archive decides: when it is off the site, the lookup fails and does not
    // move on to the good second one. The glued-on host prefix checks that a host merely ending in
    // the site's name is not accepted. A list without a usable archive is ResourceUnavailable,
    // whereas an asset without a URL, or assets that are no array, is CannotParseResponse.
    const std::pair<QByteArray, Kind> cases[] = {
        {"[" + asset("a.safari.zip", elsewhere) + "," + asset("b.safari.zip", onSite("/b.safari.zip")) + "]",
         Kind::ResourceUnavailable},
        {"[" + asset("a.safari.zip", "https://evil" + server.url("/").host().toUtf8() + "/a.safari.zip") + "]",
         Kind::ResourceUnavailable},
        {"[" + asset("a.chromium.zip", onSite("/a.zip")) + "]", Kind::ResourceUnavailable},
        {"[]", Kind::ResourceUnavailable},
        {"[{\"name\":\"a.safari.zip\"}]", Kind::CannotParseResponse},
        {"{}", Kind::CannotParseResponse},
    };
    for (const auto &[assets, kind] : cases) {
        serveRelease(assets);
        try {
            // The failure on the next line is reached only when nothing was thrown. An exception
            // of another type escapes the handler and fails the test as well.
            test::await(Scriptlets::latestRelease(*session, hosts));
            ADD_FAILURE() << assets.toStdString();
        } catch (const BlockerDownloadError &error) {
            EXPECT_EQ(int(error.kind()), int(kind)) << assets.toStdString();
        }
    }
    // Takes over the route used in the loop. Only the exception type is checked for an HTTP error,
    // not its kind.
    server.route("/repos/uBlockOrigin/uBOL-home/releases/latest", HttpResponse::text(403, "rate limited"));
    EXPECT_THROW(test::await(Scriptlets::latestRelease(*session, hosts)), BlockerDownloadError);
}

TEST(ScriptletHosts, DomainsMatchOnADotBoundary)
{
    // A host matches when it equals the domain or ends with a dot and the domain. "evilgithub.com"
    // ends with the same letters, but the character before them is "l" and not a dot.
    EXPECT_TRUE(Scriptlets::isOnDomain("github.com", "github.com"));
    EXPECT_TRUE(Scriptlets::isOnDomain("objects.github.com", "github.com"));
    EXPECT_FALSE(Scriptlets::isOnDomain("evilgithub.com", "github.com"));
    EXPECT_FALSE(Scriptlets::isOnDomain("github.com.evil.example", "github.com"));
    EXPECT_FALSE(Scriptlets::isOnDomain("", "github.com"));
    EXPECT_FALSE(Scriptlets::injectsInto(QUrl("https://accounts.google.com/ServiceLogin?service=youtube")));
    EXPECT_FALSE(Scriptlets::injectsInto(QUrl("https://passport.bilibili.com/login")));
    EXPECT_TRUE(Scriptlets::injectsInto(QUrl("https://www.bilibili.com/video/BV1")));
    EXPECT_TRUE(Scriptlets::injectsInto(QUrl("https://www.youtube.com/")));
}

TEST_F(ScriptletRelease, APinnedReleaseInstallsOverTheOldFolder)
{
    // One old file shares its name with an archive entry and the other does not. Unpacking over
    // the folder would replace the first but keep stale.js, so the checks below hold only if the
    // folder is replaced as a whole.
    writeFile(destination + "/main/scriptlet-begin.js", "old");
    writeFile(destination + "/stale.js", "old");
    const Scriptlets::Release release{"v1", server.url("/download/v1/bundle.safari.zip")};
    test::await(Scriptlets::install(release, *session, destination, {"v1", digest(archive)}, hosts));
    EXPECT_EQ(readFile(destination + "/main/scriptlet-begin.js"), "main/scriptlet-begin.js");
    EXPECT_EQ(readFile(destination + "/isolated/ublock-filters.js"), "isolated/ublock-filters.js");
    EXPECT_FALSE(QFile::exists(destination + "/stale.js"));
    EXPECT_EQ(leftovers(), QStringList{});
}

TEST_F(ScriptletRelease, InstallsWhereNoFolderWasYet)
{
    // With no earlier install there is nothing to move aside, and that must not count as a
    // failure.
    const Scriptlets::Release release{"v1", server.url("/download/v1/bundle.safari.zip")};
    test::await(Scriptlets::install(release, *session, destination, {"v1", digest(archive)}, hosts));
    EXPECT_EQ(readFile(destination + "/isolated/scriptlet-end.js"), "isolated/scriptlet-end.js");
}

TEST_F(ScriptletRelease, RefusedArchivesLeaveTheOldFolderUntouched)
{
    writeFile(destination + "/main/scriptlet-begin.js", "old");
    // This zip is well formed and lacks just one required script. Its own digest is pinned below,
    // so it passes verification and is refused for its contents.
    QList<ArchiveEntry> withoutIsolated = bundleEntries();
    withoutIsolated.removeIf([](const ArchiveEntry &e) { return e.name.contains("isolated/scriptlet-begin"); });
    const QByteArray incomplete = test::makeArchive(withoutIsolated, test::ArchiveFormat::Zip);
    // A zip keeps its directory at the end, so half the archive followed by filler cannot be
    // opened. It too is pinned by its own digest, which brings the failure to the unpacking step.
    const QByteArray corrupt = archive.first(archive.size() / 2) + QByteArray(64, 'x');
    server.route("/incomplete.zip", HttpResponse::file(incomplete));
    server.route("/corrupt.zip", HttpResponse::file(corrupt));
    const QUrl good = server.url("/download/v1/bundle.safari.zip");

    using Kind = BlockerDownloadError::Kind;
    struct Case {
        Scriptlets::Release release;
        Scriptlets::Pin pin;
        Kind kind;
    };
    // The first three cases fail on the pin: a wrong digest, a right digest under another tag, and
    // no pin at all. A missing file reports the server's answer and not a digest mismatch. The
    // last case shows that install() checks the host itself and does not rely on latestRelease()
    // having done so.
    const Case cases[] = {
        {{"v1", good}, {"v1", digest("something else")}, Kind::Unverified},
        {{"v2", good}, {"v1", digest(archive)}, Kind::Unverified},
        {{"v1", good}, {}, Kind::Unverified},
        {{"v1", server.url("/corrupt.zip")}, {"v1", digest(corrupt)}, Kind::CorruptArchive},
        {{"v1", server.url("/incomplete.zip")}, {"v1", digest(incomplete)}, Kind::CorruptArchive},
        {{"v1", server.url("/missing.zip")}, {"v1", digest(archive)}, Kind::BadServerResponse},
        {{"v1", QUrl("http://localhost:" + QString::number(server.port()) + "/download/v1/bundle.safari.zip")},
         {"v1", digest(archive)}, Kind::ResourceUnavailable},
    };
    // The cases share one destination that is never restored in between, so a case that damaged it
    // would fail the later ones too.
    for (const Case &c : cases) {
        EXPECT_EQ(installFailure(c.release, c.pin), int(c.kind)) << c.release.zip.toString().toStdString();
        EXPECT_EQ(readFile(destination + "/main/scriptlet-begin.js"), "old");
        EXPECT_EQ(leftovers(), QStringList{});
    }
}

TEST(ScriptletPin, ComesFromTheSettingsAndNeedsBothFields)
{
    UserDefaults defaults(test::TestEnvironment::makeFolder(QStringLiteral("settings")) + QStringLiteral("/settings.json"));
    EXPECT_FALSE(Scriptlets::Pin::fromDefaults(defaults).isSet());
    // Pins may be written in upper case; reading one lowers it, so that it can equal the output of
    // toHex().
    const QString upper = digest("archive").toUpper();
    defaults.setValue(QStringLiteral("blockerScriptletPin"), QJsonObject{{"tag", "v2026.1"}, {"sha256", upper}});
    const Scriptlets::Pin pin = Scriptlets::Pin::fromDefaults(defaults);
    EXPECT_TRUE(pin.isSet());
    EXPECT_EQ(pin.tag, QStringLiteral("v2026.1"));
    EXPECT_EQ(pin.sha256, upper.toLower());
    // The new object replaces the whole earlier value, so no digest remains and the tag alone does
    // not make a pin.
    defaults.setValue(QStringLiteral("blockerScriptletPin"), QJsonObject{{"tag", "v2026.1"}});
    EXPECT_FALSE(Scriptlets::Pin::fromDefaults(defaults).isSet());
}

// Writes five files for each of the two worlds, ten in all. Each holds its world and name, such as
// "main:easyprivacy", so the joined text shows which files were used and in what order.
class ScriptletSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::TestEnvironment::makeFolder(QStringLiteral("Scriptlets"));
        for (const char *world : {"main", "isolated"}) {
            for (const char *name : {"scriptlet-begin", "scriptlet-end", "annoyances-cookies", "ublock-filters", "easyprivacy"})
                writeFile(folder + "/" + world + "/" + name + ".js", QByteArray(world) + ":" + name);
        }
    }
    QString folder;
};

TEST_F(ScriptletSources, JoinTheRulesetsOfTheEnabledListsBetweenBeginAndEnd)
{
    using Scriptlets::World;
    // List names differ from file names: "cookies" selects annoyances-cookies.js. The lone
    // semicolon between the parts ends a statement that a file may leave open, which would
    // otherwise run into the next file.
    EXPECT_EQ(Scriptlets::sourceText(World::Main, {"cookies"}, folder),
              QStringLiteral("main:scriptlet-begin\n;\nmain:annoyances-cookies\n;\nmain:scriptlet-end"));
    // The isolated world gets a prelude that supplies self.chrome.dom with a fallback based on
    // shadowRoot. The "||" keeps an object that is already there.
    EXPECT_EQ(Scriptlets::sourceText(World::Isolated, {"cookies"}, folder),
              QStringLiteral("self.chrome = self.chrome || {}; self.chrome.dom = self.chrome.dom || { openOrClosedShadowRoot: "
                             "e => e.shadowRoot };\nisolated:scriptlet-begin\n;\nisolated:annoyances-cookies\n;\nisolated:scriptlet-end"));
    // When no list maps to a ruleset there is no script at all, instead of a begin and end part
    // with nothing between them.
    EXPECT_EQ(Scriptlets::sourceText(World::Main, {"unknown"}, folder), std::nullopt);
    EXPECT_EQ(Scriptlets::sourceText(World::Main, {}, folder), std::nullopt);

    // A ruleset file that is absent is skipped and the others are still joined. The begin and end
    // parts are different: without scriptlet-end.js the main world yields nothing, while the
    // isolated world, whose files are complete, is unaffected.
    QFile::remove(folder + "/main/ublock-filters.js");
    EXPECT_EQ(Scriptlets::sourceText(World::Main, {"ads", "privacy"}, folder),
              QStringLiteral("main:scriptlet-begin\n;\nmain:easyprivacy\n;\nmain:scriptlet-end"));
    QFile::remove(folder + "/main/scriptlet-end.js");
    const Scriptlets::Scripts scripts = test::await(Scriptlets::userScriptSources({"ads", "privacy"}, folder));
    EXPECT_EQ(scripts.main, std::nullopt);
    ASSERT_TRUE(scripts.isolated.has_value());
    EXPECT_TRUE(scripts.isolated->endsWith(QStringLiteral("isolated:ublock-filters\n;\nisolated:easyprivacy\n;\nisolated:scriptlet-end")));
}

} // namespace
