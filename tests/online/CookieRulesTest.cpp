#include "online/CookieMirror.h"
#include "online/CookieRules.h"
#include "online/PrivateFile.h"
#include "platform/TemporaryWorkFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pelko;

namespace {

QNetworkCookie cookie(const char *name, const char *domain, const char *path = "/", bool secure = false,
                      bool httpOnly = false, std::optional<qint64> expiresMs = std::nullopt, const char *value = "v")
{
    QNetworkCookie c(name, value);
    c.setDomain(QString::fromUtf8(domain));
    c.setPath(QString::fromUtf8(path));
    c.setSecure(secure);
    c.setHttpOnly(httpOnly);
    if (expiresMs)
        c.setExpirationDate(QDateTime::fromMSecsSinceEpoch(*expiresMs, QTimeZone::utc()));
    return c;
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

TEST(NetscapeCookieText, WritesOneLinePerCookie)
{
    const QString text = CookieRules::netscapeCookieText({
        cookie("a", ".example.com", "/", true, false, 1700000000900),
        cookie("b", "www.example.com", "/p", false, true),
        cookie("c", ".example.com", "/", false, false, std::nullopt, "with\ttab"),
        cookie("d", ".example.com", "/", false, false, std::nullopt, "x\r# forged"),
    });
    EXPECT_EQ(text, QStringLiteral("# Netscape HTTP Cookie File\n"
                                   ".example.com\tTRUE\t/\tTRUE\t1700000000\ta\tv\n"
                                   "#HttpOnly_www.example.com\tFALSE\t/p\tFALSE\t0\tb\tv\n"));
}

TEST(NetscapeCookieText, LeavesOutCookiesThatAreNotPrintableAscii)
{
    const QString text = CookieRules::netscapeCookieText({
        cookie("kept", ".example.com", "/", false, false, std::nullopt, "plain-1=2"),
        cookie("utf8", ".example.com", "/", false, false, std::nullopt, "caf\xc3\xa9"),
        cookie("\xe5\x90\x8d", ".example.com", "/", false, false, std::nullopt, "v"),
        cookie("control", ".example.com", "/", false, false, std::nullopt, "a\x01b"),
        cookie("del", ".example.com", "/", false, false, std::nullopt, "a\x7f"),
    });
    EXPECT_EQ(text, QStringLiteral("# Netscape HTTP Cookie File\n"
                                   ".example.com\tTRUE\t/\tFALSE\t0\tkept\tplain-1=2\n"));
}

struct HeaderCase {
    const char *url;
    const char *expected; // nullptr: no header
};
class CookieHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(CookieHeader, TakesTheCookiesThatApply)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    const QList<QNetworkCookie> cookies{
        cookie("dotted", ".d.com"),
        cookie("exact", "a.d.com"),
        cookie("bare", "d.com"),
        cookie("sibling", "b.d.com"),
        cookie("docs", ".d.com", "/docs"),
        cookie("slash", ".d.com", "/api/"),
        cookie("safe", ".d.com", "/", true),
        cookie("old", ".d.com", "/", false, false, 1600000000000),
        cookie("fresh", ".d.com", "/", false, false, 1800000000000),
    };
    const std::optional<QString> header = CookieRules::cookieHeader(QUrl(QString::fromUtf8(GetParam().url)), cookies, now);
    if (!GetParam().expected)
        EXPECT_FALSE(header.has_value()) << qPrintable(header.value_or(QString()));
    else
        EXPECT_EQ(header, QString::fromUtf8(GetParam().expected)) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Urls, CookieHeader, ::testing::Values(
    HeaderCase{"http://a.d.com/", "dotted=v; exact=v; fresh=v"},
    HeaderCase{"https://a.d.com", "dotted=v; exact=v; safe=v; fresh=v"},
    HeaderCase{"http://d.com/docs/x", "dotted=v; bare=v; docs=v; fresh=v"},
    HeaderCase{"http://d.com/docs", "dotted=v; bare=v; docs=v; fresh=v"},
    HeaderCase{"http://d.com/docsets", "dotted=v; bare=v; fresh=v"},
    HeaderCase{"http://d.com/api/v1", "dotted=v; bare=v; slash=v; fresh=v"},
    HeaderCase{"http://other.com/", nullptr},
    HeaderCase{"file:///tmp/x", nullptr}));

TEST(CookieLogin, NeedsASignInCookieOfTheSite)
{
    const QList<QNetworkCookie> cookies{cookie("SESSDATA", ".bilibili.com"), cookie("LOGIN_INFO", ".notyoutube.com")};
    EXPECT_EQ(CookieRules::isLoggedIn(QStringLiteral("bilibili.com"), cookies), true);
    EXPECT_EQ(CookieRules::isLoggedIn(QStringLiteral("youtube.com"), cookies), false);
    EXPECT_EQ(CookieRules::isLoggedIn(QStringLiteral("vimeo.com"), cookies), std::nullopt);
    EXPECT_EQ(CookieRules::loggedInSites(cookies), QSet<QString>{QStringLiteral("bilibili.com")});
}

TEST(CookieFile, IsWrittenPrivatelyWhenTheSiteHasCookies)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("work"));
    const QList<QNetworkCookie> bilibili{cookie("buvid", ".bilibili.com"), cookie("other", ".example.org")};
    const QString page = QStringLiteral("https://www.bilibili.com/video/BV1");

    const std::optional<QString> file = CookieRules::writeCookieFile(page, CookieBrowser::None, folder, bilibili);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(QFileInfo(*file).fileName(), QStringLiteral("browser-cookies.txt"));
    EXPECT_EQ(modeOf(*file), 0600);
    EXPECT_EQ(readAll(*file), CookieRules::netscapeCookieText({bilibili[0]})) << "the other site's cookie stays out";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("browser-cookies.txt")});

    // Signed out while another browser is chosen: that browser's cookies will do.
    EXPECT_FALSE(CookieRules::writeCookieFile(page, CookieBrowser::Safari, folder, bilibili).has_value());
    // A site without a sign-in rule is written whatever browser is chosen.
    EXPECT_TRUE(CookieRules::writeCookieFile(QStringLiteral("https://example.org/x"), CookieBrowser::Chrome, folder, bilibili));
    EXPECT_FALSE(CookieRules::writeCookieFile(QStringLiteral("https://vimeo.com/1"), CookieBrowser::None, folder, bilibili));
    EXPECT_FALSE(CookieRules::writeCookieFile(QStringLiteral("no url"), CookieBrowser::None, folder, bilibili));
    EXPECT_FALSE(CookieRules::writeCookieFile(page, CookieBrowser::None, folder + QStringLiteral("/missing"), bilibili));

    // Rewritten, never appended; a cookie with a tab leaves just the header.
    const std::optional<QString> again = CookieRules::writeCookieFile(
        page, CookieBrowser::None, folder, {cookie("t", ".bilibili.com", "/", false, false, std::nullopt, "a\tb")});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(readAll(*again), QStringLiteral("# Netscape HTTP Cookie File\n"));
}

// The file for a page holds the cookies that the browser would send to the page's host
// (domain-match rules): a sign-in on one site never reaches yt-dlp for another.
struct CookieFileCase {
    const char *page;
    QStringList written; // names, in store order
};

class CookieFileForHost : public ::testing::TestWithParam<CookieFileCase> {};

TEST_P(CookieFileForHost, HoldsOnlyTheCookiesOfThePagesHost)
{
    const CookieFileCase &c = GetParam();
    const QList<QNetworkCookie> store{
        cookie("SESSDATA", ".bilibili.com"),     cookie("hostOnly", "bilibili.com"), cookie("www", "www.bilibili.com"),
        cookie("api", "api.bilibili.com"),       cookie("dottedWww", ".www.bilibili.com"),
        cookie("mixedCase", ".BiliBili.com"),    cookie("lookalike", "notbilibili.com"),
        cookie("video", ".video.test", "/clips"), cookie("otherVideo", "cdn.video.test")};
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("work"));
    const std::optional<QString> file = CookieRules::writeCookieFile(QString::fromUtf8(c.page), CookieBrowser::None, folder, store);
    QStringList names;
    if (file) {
        EXPECT_EQ(modeOf(*file), 0600) << c.page;
        const QStringList lines = readAll(*file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.value(0), QStringLiteral("# Netscape HTTP Cookie File")) << c.page;
        for (const QString &line : lines.mid(1))
            names << line.section(QLatin1Char('\t'), 5, 5);
    }
    EXPECT_EQ(names, c.written) << c.page;
    EXPECT_EQ(file.has_value(), !c.written.isEmpty()) << "no file without a cookie for the host: " << c.page;
}

INSTANTIATE_TEST_SUITE_P(Hosts, CookieFileForHost, ::testing::Values(
    CookieFileCase{"https://www.bilibili.com/video/BV1", {"SESSDATA", "www", "dottedWww", "mixedCase"}},
    CookieFileCase{"https://bilibili.com/", {"SESSDATA", "hostOnly", "mixedCase"}},
    CookieFileCase{"https://api.bilibili.com/x", {"SESSDATA", "api", "mixedCase"}},
    CookieFileCase{"https://WWW.Video.test/watch", {"video"}},
    CookieFileCase{"https://video.test/", {"video"}},
    CookieFileCase{"https://cdn.video.test/a.mp4", {"video", "otherVideo"}},
    CookieFileCase{"https://elsewhere.test/", {}},
    CookieFileCase{"https://ilibili.com/", {}}));

TEST(TemporaryWorkFolder, IsPrivateAndGoesAwayWithItsOwner)
{
    QString path;
    {
        const auto folder = std::make_shared<TemporaryWorkFolder>();
        path = folder->path();
        EXPECT_EQ(modeOf(path), 0700);
        ASSERT_TRUE(writePrivateFile(path + QStringLiteral("/secret"), "s"));
        EXPECT_EQ(modeOf(path + QStringLiteral("/secret")), 0600);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(CookieMirror, KeepsStoreOrderAndReplacesByIdentity)
{
    CookieMirror mirror;
    mirror.insert(cookie("a", ".x.com"));
    mirror.insert(cookie("b", ".x.com"));
    mirror.insert(cookie("a", ".x.com", "/", false, false, std::nullopt, "new"));
    mirror.insert(cookie("a", ".x.com", "/p"));
    ASSERT_EQ(mirror.cookies().size(), 3);
    EXPECT_EQ(mirror.cookies().at(0).value(), QByteArray("new"));

    mirror.remove(cookie("a", ".x.com", "/", false, false, std::nullopt, "v")); // an overwritten value
    EXPECT_EQ(mirror.cookies().size(), 3);
    mirror.remove(cookie("a", ".x.com", "/", false, false, std::nullopt, "new"));
    ASSERT_EQ(mirror.cookies().size(), 2);
    EXPECT_EQ(mirror.cookies().at(0).name(), QByteArray("b"));
}
