#include "online/CookieRules.h"
#include "online/PrivateFile.h"
#include "platform/TemporaryWorkFolder.h"
#include "online/YtDlpClient.h"
#include "online/YtDlpDecodeError.h"
#include "process/ProcessError.h"
#include "support/FakeExecutable.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace pelko;
using namespace pelko::test;

namespace {

YtDlpClient clientFor(const QString &executable)
{
    YtDlpClient client;
    client.executable = executable;
    return client;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool groupIsGone(pid_t leader)
{
    return ::kill(-leader, 0) == -1 && errno == ESRCH;
}

const QString page = QStringLiteral("https://video.example/watch/1");

} // namespace

struct FailureCase {
    const char *name;
    QStringList errorLines;
    const char *summary;
};
class YtDlpFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(YtDlpFailure, IsAProcessErrorWithTheErrorLines)
{
    FakeExecutable fake(QStringLiteral("yt-dlp"));
    fake.printsErr(GetParam().errorLines).exitsWith(1).write();
    try {
        await(clientFor(fake.path()).metadata(page, std::nullopt));
        FAIL() << "no error";
    } catch (const ProcessError &error) {
        EXPECT_EQ(error.command(), QStringLiteral("yt-dlp"));
        EXPECT_EQ(error.exitCode(), 1);
        EXPECT_EQ(error.errorTail(), QString::fromUtf8(GetParam().summary));
        EXPECT_EQ(error.userMessage(), ProcessError::describe(QStringLiteral("yt-dlp"), 1, error.errorTail(), false));
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, YtDlpFailure, ::testing::Values(
    FailureCase{"LoginRequired",
                {QStringLiteral("WARNING: [youtube] cookies are no longer valid"),
                 QStringLiteral("ERROR: [youtube] abc: Sign in to confirm you're not a bot. Use --cookies-from-browser")},
                "ERROR: [youtube] abc: Sign in to confirm you're not a bot. Use --cookies-from-browser"},
    FailureCase{"Http403",
                {QStringLiteral("[download] Destination: video.mp4"),
                 QStringLiteral("ERROR: unable to download video data: HTTP Error 403: Forbidden"),
                 QStringLiteral("ERROR: giving up")},
                "ERROR: unable to download video data: HTTP Error 403: Forbidden\nERROR: giving up"},
    FailureCase{"UnsupportedUrl",
                {QStringLiteral("ERROR: Unsupported URL: https://video.example/watch/1")},
                "ERROR: Unsupported URL: https://video.example/watch/1"},
    FailureCase{"NoErrorLines", {QStringLiteral("Traceback (most recent call last):"), QStringLiteral("  boom")},
                "Traceback (most recent call last):\n  boom"},
    FailureCase{"Silent", {}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(YtDlpRun, CancelledOrUnstartableRunsStartNothing)
{
    FakeExecutable fake(QStringLiteral("yt-dlp"));
    fake.write();
    CancelSource source;
    source.cancel();
    EXPECT_THROW(await(clientFor(fake.path()).probe(page, source.token())), CancelledError);
    EXPECT_TRUE(fake.calls().isEmpty());

    EXPECT_TRUE(await(clientFor(fake.path()).subtitles(page, {}, TestEnvironment::makeFolder(QStringLiteral("s")))).isEmpty());
    EXPECT_TRUE(fake.calls().isEmpty());

    EXPECT_THROW(await(clientFor(TestEnvironment::root() + QStringLiteral("/no-such-yt-dlp")).probe(page)), ProcessLaunchError);
}

TEST(YtDlpRun, MetadataKeepsTheInfoJsonAndDecodesIt)
{
    const QString json = QStringLiteral(R"({"id":"v1","title":"Clip","channel":"C","subtitles":{"en":[]}})");
    FakeExecutable fake(QStringLiteral("yt-dlp"));
    fake.printsOut({json}).write();
    const QString info = TestEnvironment::makeFolder(QStringLiteral("m")) + QStringLiteral("/info.json");

    const VideoMetadata metadata = await(clientFor(fake.path()).metadata(page, info));
    EXPECT_EQ(metadata.id, QStringLiteral("v1"));
    EXPECT_EQ(metadata.uploader, QStringLiteral("C"));
    EXPECT_EQ(fileBytes(info), json.toUtf8() + '\n');
    EXPECT_EQ(fake.calls().value(0), clientFor(fake.path()).metadataArguments(page));

    EXPECT_THROW(await(clientFor(fake.path()).metadata(page, TestEnvironment::root() + QStringLiteral("/none/info.json"))), AppError);

    FakeExecutable broken(QStringLiteral("yt-dlp"));
    broken.printsOut({QStringLiteral("not json")}).write();
    EXPECT_THROW(await(clientFor(broken.path()).probe(page)), YtDlpDecodeError);
}

TEST(YtDlpRun, SubtitlesPreferSrtThenVtt)
{
    const QString dest = TestEnvironment::makeFolder(QStringLiteral("subs"));
    FakeExecutable fake(QStringLiteral("yt-dlp"));
    fake.runs(QStringLiteral("cd '%1' && touch platform.en.srt platform.en.vtt platform.ja.vtt").arg(dest)).write();
    const QMap<QString, QString> files = await(clientFor(fake.path()).subtitles(
        page, {QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("fr"), QStringLiteral("en")}, dest));
    EXPECT_EQ(files, (QMap<QString, QString>{{QStringLiteral("en"), dest + QStringLiteral("/platform.en.srt")},
                                              {QStringLiteral("ja"), dest + QStringLiteral("/platform.ja.vtt")}}));
}

TEST(YtDlpRun, DownloadIgnoresAnAnnouncedFileOutsideTheDestination)
{
    const QString dest = TestEnvironment::makeFolder(QStringLiteral("dest"));
    FakeExecutable fake(QStringLiteral("yt-dlp"));
    fake.printsOut({QStringLiteral("[pelko-format] 18"), QStringLiteral(R"([pelko] {"status":"finished"})"),
                    QStringLiteral("[pelko-file] /etc/hostname")})
        .runs(QStringLiteral("touch '%1/video.mp4' '%1/video.f18.mp4.part'").arg(dest))
        .write();
    int reports = 0;
    const QString file = await(clientFor(fake.path()).download(page, DownloadQuality::Compatible720, std::nullopt, dest, {},
                                                                [&](const YtDlpProgress &, int, int) { ++reports; }));
    EXPECT_EQ(file, dest + QStringLiteral("/video.mp4"));
    EXPECT_EQ(reports, 1);
}

class RealYtDlp : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ytDlp = QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
        if (m_ytDlp.isEmpty())
            GTEST_SKIP() << "yt-dlp is not installed";
        m_clip = fileBytes(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound));
        ASSERT_FALSE(m_clip.isEmpty());
    }

    QString m_ytDlp;
    QByteArray m_clip;
    LoopbackServer m_server;
};

TEST_F(RealYtDlp, DownloadsAClipWithProgress)
{
    m_server.route(QStringLiteral("/clip.mp4"), HttpResponse::file(m_clip, "video/mp4"));
    const QString dest = TestEnvironment::makeFolder(QStringLiteral("dest"));
    YtDlpClient client = clientFor(m_ytDlp);
    client.ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (client.ffmpeg->isEmpty())
        client.ffmpeg.reset();

    QList<YtDlpProgress> reports;
    bool launched = false;
    const QString file = await(client.download(m_server.url(QStringLiteral("/clip.mp4")).toString(),
                                               DownloadQuality::Compatible1080, std::nullopt, dest,
                                               [&](const ProcessGroupHandle &) { launched = true; },
                                               [&](const YtDlpProgress &progress, int part, int parts) {
                                                   EXPECT_EQ(part, 1);
                                                   EXPECT_EQ(parts, 1);
                                                   reports << progress;
                                               }));
    EXPECT_TRUE(launched);
    EXPECT_EQ(file, QFileInfo(dest + QStringLiteral("/video.mp4")).canonicalFilePath());
    EXPECT_EQ(fileBytes(file), m_clip);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().status, QStringLiteral("finished"));
    EXPECT_EQ(reports.last().totalBytes, m_clip.size());
}

TEST_F(RealYtDlp, CancellingStopsTheWholeProcessGroup)
{
    HttpResponse slow = HttpResponse::file(m_clip, "video/mp4");
    slow.bytesPerSecond = 4096;
    m_server.route(QStringLiteral("/clip.mp4"), slow);
    const QString dest = TestEnvironment::makeFolder(QStringLiteral("dest"));

    CancelSource source;
    pid_t leader = 0;
    EXPECT_THROW(await(clientFor(m_ytDlp).download(
                     m_server.url(QStringLiteral("/clip.mp4")).toString(), DownloadQuality::Compatible1080, std::nullopt,
                     dest, [&](const ProcessGroupHandle &group) { leader = group->leader(); },
                     [&](const YtDlpProgress &progress, int, int) {
                         if (progress.status == QLatin1String("downloading"))
                             source.cancel();
                     },
                     source.token())),
                 CancelledError);
    ASSERT_GT(leader, 0);
    EXPECT_TRUE(groupIsGone(leader));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/video.mp4")));
}

TEST_F(RealYtDlp, SendsTheBrowserCookiesWithTheProfileUserAgent)
{
    m_server.route(QStringLiteral("/clip.mp4"), HttpResponse::file(m_clip, "video/mp4"));
    const QString page = m_server.url(QStringLiteral("/clip.mp4")).toString();
    QNetworkCookie session("session", "abc123");
    session.setDomain(QStringLiteral("127.0.0.1"));
    session.setPath(QStringLiteral("/"));
    session.setHttpOnly(true);
    const auto work = std::make_shared<TemporaryWorkFolder>();
    const std::optional<QString> cookies = CookieRules::writeCookieFile(page, CookieBrowser::None, work->path(), {session});
    ASSERT_TRUE(cookies.has_value());

    const YtDlpClient client = clientFor(m_ytDlp).withCookieFile(*cookies, QStringLiteral("PelkoProfile/1.0"));
    const QString dest = TestEnvironment::makeFolder(QStringLiteral("dest"));
    await(client.download(page, DownloadQuality::Compatible720, std::nullopt, dest, {}, {}));

    const QList<HttpRequest> requests = m_server.requestsTo(QStringLiteral("/clip.mp4"));
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().header("user-agent"), QByteArray("PelkoProfile/1.0"));
    EXPECT_TRUE(requests.last().header("cookie").contains("session=abc123")) << requests.last().header("cookie").constData();
}

TEST_F(RealYtDlp, AProxyPasswordReachesTheProxyButNeverTheCommandLine)
{
    // The loopback server is the proxy: it sees the whole address of the page.
    const QString page = QStringLiteral("http://video.example/clip.mp4");
    m_server.route(page, HttpResponse::file(m_clip, "video/mp4"));
    YtDlpClient client = clientFor(m_ytDlp);
    client.proxy = QStringLiteral("http://pelko:s3cret-pw@127.0.0.1:%1").arg(m_server.url({}).port());
    QByteArray commandLine;
    const QString dest = TestEnvironment::makeFolder(QStringLiteral("dest"));
    await(client.download(page, DownloadQuality::Best, std::nullopt, dest, [&](const ProcessGroupHandle &group) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(group->leader()));
        if (cmdline.open(QIODevice::ReadOnly))
            commandLine = cmdline.readAll();
    }, {}));
    // The arguments never carry the password; the child's own command line shows it too, when
    // the child was still there to be read (a loaded machine may reap it first).
    EXPECT_FALSE(client.downloadArguments(page, DownloadQuality::Best, std::nullopt, dest).join(u' ').contains(u"s3cret-pw"));
    EXPECT_FALSE(commandLine.contains("s3cret-pw")) << commandLine.replace('\0', ' ').constData();
    const QList<HttpRequest> requests = m_server.requestsTo(page);
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().header("proxy-authorization"), "Basic " + QByteArray("pelko:s3cret-pw").toBase64());
    EXPECT_EQ(fileBytes(dest + QStringLiteral("/video.mp4")), m_clip);
}

TEST_F(RealYtDlp, ACookieOutsidePrintableAsciiDoesNotStopTheSite)
{
    m_server.route(QStringLiteral("/clip.mp4"), HttpResponse::file(m_clip, "video/mp4"));
    const QString page = m_server.url(QStringLiteral("/clip.mp4")).toString();
    QList<QNetworkCookie> jar;
    for (const auto &[name, value] : {std::pair<QByteArray, QByteArray>{"session", "abc123"}, {"pref", "caf\xc3\xa9"}}) {
        QNetworkCookie cookie(name, value);
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        jar << cookie;
    }
    const auto work = std::make_shared<TemporaryWorkFolder>();
    const std::optional<QString> cookies = CookieRules::writeCookieFile(page, CookieBrowser::None, work->path(), jar);
    ASSERT_TRUE(cookies.has_value());
    const QString dest = TestEnvironment::makeFolder(QStringLiteral("dest"));
    await(clientFor(m_ytDlp).withCookieFile(*cookies, {}).download(page, DownloadQuality::Best, std::nullopt, dest, {}, {}));
    const QList<HttpRequest> requests = m_server.requestsTo(QStringLiteral("/clip.mp4"));
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().header("cookie"), QByteArray("session=abc123"));
}
