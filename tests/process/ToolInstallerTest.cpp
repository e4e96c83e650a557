/*
 * Installs tools through ToolInstaller from a loopback HTTP server, with shell scripts in place of
 * the real programs. An install test publishes a tag or asset with its checksum, awaits the
 * installer, and then looks at the files and links in the bin folder, the version printed by the
 * installed script, and the messages or requests recorded on the way. Setting the same routes
 * again between two installs is how a newer release, a damaged one or a failing server is
 * produced. The last tests check host rules, version comparison and texts without any server.
 */
#include "process/ToolInstaller.h"

#include "ArchiveFixture.h"
#include "process/DownloadErrors.h"
#include "process/ProcessRunner.h"
#include "process/ToolErrors.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pelko;
using test::HttpResponse;
using test::LoopbackServer;

namespace {

// Returns bytes so that one value can be both served and hashed. A non-zero exitCode gives a
// program that downloads and verifies correctly but fails when it is run.
QByteArray script(const QString &version, int exitCode = 0)
{
    return QStringLiteral("#!/bin/sh\necho %1\nexit %2\n").arg(version).arg(exitCode).toUtf8();
}

// Gives lower-case hex, the form used in the checksum lists and in the release digest.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A code-hosting site on loopback that publishes releases the way the real one does.
class ReleaseSite {
public:
    // Public, so that tests can replace single routes and read or clear the request log
    // themselves.
    LoopbackServer server;

    ToolReleaseHosts hosts() const
    {
        ToolReleaseHosts hosts;
        hosts.site = server.url(QStringLiteral("/"));
        hosts.api = server.url(QStringLiteral("/api"));
        // Plain http is accepted only from an overridden loopback host, so the two marks are
        // needed along with the addresses.
        hosts.siteOverridden = hosts.apiOverridden = true;
        return hosts;
    }

    void publishLatest(const QString &repository, const QString &tag)
    {
        // The newest tag is not in any response body: this address redirects to a page whose own
        // address ends in the tag, and the version is read from there. The page gets a route too,
        // so that following the redirect ends in a 200.
        server.route(QStringLiteral("/%1/releases/latest").arg(repository),
                     HttpResponse::redirect(QStringLiteral("/%1/releases/tag/%2").arg(repository, tag)));
        server.route(QStringLiteral("/%1/releases/tag/%2").arg(repository, tag), HttpResponse::text(200, "release page"));
    }

    void publishAsset(const QString &repository, const QString &tag, const QString &name, const QByteArray &bytes)
    {
        server.route(QStringLiteral("/%1/releases/download/%2/%3").arg(repository, tag, name), HttpResponse::file(bytes));
    }

    void publishYtDlp(const QString &tag, const QByteArray &bytes, const QByteArray &listedHash = {})
    {
        publishLatest(QStringLiteral("yt-dlp/yt-dlp"), tag);
        publishAsset(QStringLiteral("yt-dlp/yt-dlp"), tag, QStringLiteral("yt-dlp_linux"), bytes);
        // By default the listed hash is the true one for bytes. Passing listedHash publishes a
        // release whose download works but whose checksum does not fit.
        const QByteArray hash = listedHash.isEmpty() ? sha256(bytes) : listedHash;
        // The wanted entry comes second, after one for another file, so a reader that simply took
        // the first hash would reject a good download.
        publishAsset(QStringLiteral("yt-dlp/yt-dlp"), tag, QStringLiteral("SHA2-256SUMS"),
                     sha256("other") + "  yt-dlp.exe\n" + hash + "  yt-dlp_linux\n");
    }
};

class ToolInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so the tests below need no
        // check of their own.
        if (QSysInfo::currentCpuArchitecture() != QLatin1String("x86_64"))
            GTEST_SKIP() << "release assets named for x86-64";
    }

    ReleaseSite site;
    QString bin = test::TestEnvironment::makeFolder(QStringLiteral("bin"));
    // Initialised from bin and site, so both must stay declared above it.
    ToolInstaller installer{bin, site.hosts()};
    QStringList messages;
    // Keeps the texts in the order they arrive and drops the fractions. It captures this, so it
    // must not outlive the fixture.
    ToolProgress progress = [this](std::optional<double>, const QString &message) { messages.append(message); };

    // Really starts the file, so one comparison covers the links, the execute bit and the
    // contents. Standard output is collected only because the option asks for it.
    QString runVersion(const QString &path)
    {
        ProcessOptions options;
        options.collectStandardOutput = true;
        return test::await(ProcessRunner::run(path, options)).standardOutput.trimmed();
    }

    // Returns the text a user would see, or an empty string when the install succeeds, which
    // matches none of the expected messages. Other exception types pass through and fail the test.
    QString installError(ExternalTool tool)
    {
        try {
            test::await(installer.installLatest(tool, progress));
        } catch (const AppError &error) {
            return error.userMessage();
        }
        return {};
    }
};

} // namespace

TEST_F(ToolInstallerTest, InstallsYtDlpBehindALinkAndReplacesItWhole)
{
    site.publishYtDlp(QStringLiteral("2025.09.26"), script(QStringLiteral("2025.09.26")));
    const QString installed = test::await(installer.installLatest(ExternalTool::YtDlp, progress));
    EXPECT_EQ(installed, bin + QStringLiteral("/yt-dlp"));
    EXPECT_TRUE(QFileInfo(installed).isSymLink());
    // absoluteFilePath does not resolve links, so this pins the first hop, through yt-dlp-dist,
    // rather than the versioned folder behind it.
    EXPECT_EQ(QFile::symLinkTarget(installed), QFileInfo(bin + QStringLiteral("/yt-dlp-dist/yt-dlp_linux")).absoluteFilePath());
    EXPECT_EQ(runVersion(installed), QStringLiteral("2025.09.26"));
    EXPECT_EQ(messages.first(), QStringLiteral("正在下载 yt-dlp…"));
    EXPECT_TRUE(messages.contains(QStringLiteral("正在检查 yt-dlp…")));
    // The program must be executable for other users too, not just for its owner.
    EXPECT_EQ(QFileInfo(bin + QStringLiteral("/yt-dlp-dist/yt-dlp_linux")).permissions() & QFile::ExeOther, QFile::ExeOther);

    site.publishYtDlp(QStringLiteral("2025.10.22"), script(QStringLiteral("2025.10.22")));
    test::await(installer.installLatest(ExternalTool::YtDlp, progress));
    // The path returned by the first install is used again: an update changes what the link leads
    // to, so a caller that kept the path runs the new version.
    EXPECT_EQ(runVersion(installed), QStringLiteral("2025.10.22"));
    // The pattern matches versioned folders but not yt-dlp-dist. With the new version running, a
    // count of 1 means the previous folder was removed.
    const QStringList versions = QDir(bin).entryList({QStringLiteral("yt-dlp-2025*")}, QDir::Dirs);
    EXPECT_EQ(versions.size(), 1) << versions.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ToolInstallerTest, AChecksumMismatchLeavesTheOldVersion)
{
    site.publishYtDlp(QStringLiteral("2025.09.26"), script(QStringLiteral("2025.09.26")));
    test::await(installer.installLatest(ExternalTool::YtDlp, progress));
    // The listed hash belongs to other bytes, so the download completes and the comparison is what
    // stops the install.
    site.publishYtDlp(QStringLiteral("2025.10.22"), script(QStringLiteral("tampered")), sha256("what was published"));
    EXPECT_EQ(installError(ExternalTool::YtDlp),
              QStringLiteral("yt-dlp 校验失败：下载的文件与发布的 SHA-256 校验值不符，已停止安装"));
    EXPECT_EQ(runVersion(bin + QStringLiteral("/yt-dlp")), QStringLiteral("2025.09.26"));
}

TEST_F(ToolInstallerTest, ACopyThatCannotReportItsVersionIsNotInstalled)
{
    // The checksum is right here. The script exits with 1, so the install gets past verification
    // and fails when the new copy is run.
    site.publishYtDlp(QStringLiteral("2025.09.26"), script(QStringLiteral("broken"), 1));
    EXPECT_TRUE(installError(ExternalTool::YtDlp).startsWith(QStringLiteral("yt-dlp 安装失败：新版本无法运行")));
    EXPECT_FALSE(QFileInfo(bin + QStringLiteral("/yt-dlp")).isSymLink());
    // This pattern would match yt-dlp-dist as well as a versioned folder, so neither may be left
    // after a failed first install.
    EXPECT_TRUE(QDir(bin).entryList({QStringLiteral("yt-dlp-*")}, QDir::Dirs).isEmpty());
}

TEST_F(ToolInstallerTest, InstallsFFmpegFromTheSnapshotArchiveWhenTheReleaseIsMissing)
{
    // The programs sit under a top folder named like the archive, while the cancellation test
    // packs bin at the top level. The installer has to find them in both layouts.
    const QByteArray archive = test::makeArchive({
        {QStringLiteral("ffmpeg-master-latest-linux64-gpl/bin/ffmpeg"), script(QStringLiteral("ffmpeg version N-1"))},
        {QStringLiteral("ffmpeg-master-latest-linux64-gpl/bin/ffprobe"), script(QStringLiteral("ffprobe version N-1"))},
        {QStringLiteral("ffmpeg-master-latest-linux64-gpl/LICENSE.txt"), "GPL", 0644},
    });
    const QString repository = QStringLiteral("BtbN/FFmpeg-Builds");
    site.publishAsset(repository, QStringLiteral("latest"), QStringLiteral("ffmpeg-master-latest-linux64-gpl.tar.xz"), archive);
    site.publishAsset(repository, QStringLiteral("latest"), QStringLiteral("checksums.sha256"),
                      sha256(archive) + "  ffmpeg-master-latest-linux64-gpl.tar.xz\n");
    const QString installed = test::await(installer.installLatest(ExternalTool::FFmpeg, progress));
    EXPECT_EQ(installed, bin + QStringLiteral("/ffmpeg"));
    EXPECT_EQ(runVersion(installed), QStringLiteral("ffmpeg version N-1"));
    EXPECT_EQ(runVersion(bin + QStringLiteral("/ffprobe")), QStringLiteral("ffprobe version N-1"));
    // The numbered release archive has no route. One request shows that it was asked for, and not
    // asked for again, although the snapshot is what got installed.
    EXPECT_EQ(site.server.requestsTo(QStringLiteral("/BtbN/FFmpeg-Builds/releases/download/latest/ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz")).size(), 1);
    EXPECT_TRUE(messages.contains(QStringLiteral("正在解压 FFmpeg…")));
}

TEST_F(ToolInstallerTest, ACancellationInAnyPhaseLeavesTheOldVersion)
{
    const QString repository = QStringLiteral("BtbN/FFmpeg-Builds");
    const QString name = QStringLiteral("ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz");
    // Reuses fixed names, so a second call replaces the archive and its checksum together and the
    // two keep matching.
    const auto publish = [&](const QString &version) {
        const QByteArray archive = test::makeArchive({
            {QStringLiteral("bin/ffmpeg"), script(QStringLiteral("ffmpeg version ") + version)},
            {QStringLiteral("bin/ffprobe"), script(QStringLiteral("ffprobe version ") + version)},
        });
        site.publishAsset(repository, QStringLiteral("latest"), name, archive);
        site.publishAsset(repository, QStringLiteral("latest"), QStringLiteral("checksums.sha256"), sha256(archive) + "  " + name.toUtf8() + "\n");
    };
    publish(QStringLiteral("1"));
    test::await(installer.installLatest(ExternalTool::FFmpeg, progress));
    // Version 2 is on offer in every pass below but must never become the installed one.
    publish(QStringLiteral("2"));
    // Hashing and unpacking run on workers; the token stops them there.
    for (const char *phase : {"正在下载 FFmpeg…", "正在校验 FFmpeg…", "正在解压 FFmpeg…", "正在检查 FFmpeg…"}) {
        CancelSource source;
        bool reached = false;
        // Cancelling from inside the progress callback ties the cancellation to a phase without
        // relying on timing. The whole text must match, so messages with byte counts do not
        // trigger it. The reached flag tells a phase that was never reported from one that ignored
        // the cancellation.
        ToolProgress cancelling = [&](std::optional<double>, const QString &message) {
            if (message == QString::fromUtf8(phase)) {
                reached = true;
                source.cancel();
            }
        };
        EXPECT_THROW(test::await(installer.installLatest(ExternalTool::FFmpeg, cancelling, source.token())), CancelledError) << phase;
        EXPECT_TRUE(reached) << phase;
        EXPECT_EQ(runVersion(bin + QStringLiteral("/ffmpeg")), QStringLiteral("ffmpeg version 1")) << phase;
        // QDir::Dirs lists links to folders as well. A half-unpacked version left behind would
        // raise the count to 3.
        EXPECT_EQ(QDir(bin).entryList({QStringLiteral("ffmpeg-*")}, QDir::Dirs).size(), 2) << phase; // the version and its link
    }
}

TEST_F(ToolInstallerTest, RefusesAnArchiveThatClimbsOut)
{
    const QString repository = QStringLiteral("BtbN/FFmpeg-Builds");
    // Two ways out of the unpacking folder: an entry whose name climbs up, and an entry without
    // bytes whose last field is a path that climbs up. Both archives get a matching checksum, so
    // the refusal comes from their entries and not from the hash.
    for (const auto &entries : QList<QList<test::ArchiveEntry>>{
             {{QStringLiteral("bin/ffmpeg"), script(QStringLiteral("x"))}, {QStringLiteral("../escaped"), "boo"}},
             {{QStringLiteral("bin/ffmpeg"), {}, 0777, QStringLiteral("../../../etc/passwd")}},
         }) {
        const QByteArray archive = test::makeArchive(entries);
        site.publishAsset(repository, QStringLiteral("latest"), QStringLiteral("ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz"), archive);
        site.publishAsset(repository, QStringLiteral("latest"), QStringLiteral("checksums.sha256"),
                          sha256(archive) + "  ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz\n");
        EXPECT_TRUE(installError(ExternalTool::FFmpeg).startsWith(QStringLiteral("压缩包不安全")));
        EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/ffmpeg")));
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/escaped")));
}

TEST_F(ToolInstallerTest, QuickJSIsCheckedAgainstTheDigestTheReleaseLists)
{
    const QByteArray bytes = script(QStringLiteral("QuickJS-ng version 0.10.1"));
    site.publishLatest(QStringLiteral("quickjs-ng/quickjs"), QStringLiteral("v0.10.1"));
    site.publishAsset(QStringLiteral("quickjs-ng/quickjs"), QStringLiteral("v0.10.1"), QStringLiteral("qjs-linux-x86_64"), bytes);
    // This release has no checksum file. The digest stands in the API's JSON, as "sha256:" and the
    // hex, next to the name of the asset it belongs to.
    site.server.route(QStringLiteral("/api/repos/quickjs-ng/quickjs/releases/tags/v0.10.1"),
                      HttpResponse::json("{\"assets\":[{\"name\":\"qjs-linux-x86_64\",\"digest\":\"sha256:" + sha256(bytes) + "\"}]}"));
    EXPECT_EQ(test::await(installer.installLatest(ExternalTool::QuickJS, progress)), bin + QStringLiteral("/qjs"));

    // The same tag is not installed again; an older one is replaced.
    site.server.clearLog();
    // The version is the full text the script prints, while the tag is v0.10.1, so the two can be
    // found equal only by comparing their numbers.
    InstalledTool current{bin + QStringLiteral("/qjs"), QStringLiteral("QuickJS-ng version 0.10.1"), true, true};
    test::await(installer.updateQuickJS(current, progress));
    EXPECT_TRUE(site.server.requestsTo(QStringLiteral("/quickjs-ng/quickjs/releases/download/v0.10.1/qjs-linux-x86_64")).isEmpty());
    // Only the record changes; the file on disk is still 0.10.1. The download that follows shows
    // that the decision rests on the record passed in.
    current.version = QStringLiteral("QuickJS-ng version 0.9.0");
    test::await(installer.updateQuickJS(current, progress));
    EXPECT_EQ(site.server.requestsTo(QStringLiteral("/quickjs-ng/quickjs/releases/download/v0.10.1/qjs-linux-x86_64")).size(), 1);
}

TEST_F(ToolInstallerTest, LatestReleaseComesFromTheTagAddress)
{
    site.publishLatest(QStringLiteral("yt-dlp/yt-dlp"), QStringLiteral("2025.09.26"));
    EXPECT_EQ(test::await(installer.latestReleaseVersion(QStringLiteral("yt-dlp/yt-dlp"), QStringLiteral("yt-dlp"))),
              QStringLiteral("2025.09.26"));
    // The server answers properly, but the final address holds no tag. That gives a message of its
    // own instead of an HTTP error.
    site.server.route(QStringLiteral("/yt-dlp/yt-dlp/releases/latest"), HttpResponse::redirect(QStringLiteral("/login")));
    site.server.route(QStringLiteral("/login"), HttpResponse::text(200, "sign in"));
    EXPECT_EQ(installError(ExternalTool::YtDlp), QStringLiteral("无法获取 yt-dlp 最新版本"));
    // Setting the route again replaces the redirect. A 500 comes out as HttpStatusError, kept
    // apart from the case of an unreadable address.
    site.server.route(QStringLiteral("/yt-dlp/yt-dlp/releases/latest"), HttpResponse::text(500, "down"));
    EXPECT_THROW(test::await(installer.latestReleaseVersion(QStringLiteral("yt-dlp/yt-dlp"), QStringLiteral("yt-dlp"))),
                 HttpStatusError);
}

TEST(ToolReleaseHosts, DownloadsOnlyOverHttpsOrFromAnOverriddenLoopbackHost)
{
    // Without an override, https is required even for loopback.
    ToolReleaseHosts defaults;
    EXPECT_TRUE(defaults.isAllowedDownload(QUrl(QStringLiteral("https://github.com/a"))));
    EXPECT_FALSE(defaults.isAllowedDownload(QUrl(QStringLiteral("http://github.com/a"))));
    EXPECT_FALSE(defaults.isAllowedDownload(QUrl(QStringLiteral("http://127.0.0.1:8080/a"))));

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PELKO_RELEASE_HOST"), QStringLiteral("http://127.0.0.1:8080"));
    const ToolReleaseHosts loopback = ToolReleaseHosts::fromEnvironment(environment);
    EXPECT_TRUE(loopback.isAllowedDownload(QUrl(QStringLiteral("http://127.0.0.1:8080/a"))));
    // The port is part of the match: an override for 8080 does not open 9090.
    EXPECT_FALSE(loopback.isAllowedDownload(QUrl(QStringLiteral("http://127.0.0.1:9090/a"))));
    // An override alone does not lift the https rule; plain http also needs a loopback host.
    environment.insert(QStringLiteral("PELKO_RELEASE_HOST"), QStringLiteral("http://mirror.example"));
    EXPECT_FALSE(ToolReleaseHosts::fromEnvironment(environment).isAllowedDownload(QUrl(QStringLiteral("http://mirror.example/a"))));
}

TEST(ToolInstaller, ComparesVersionsByDigitRuns)
{
    // The sign of the result gives the order. Here 9 and 09 are the same number, so 1 against 26
    // decides; compared as text, "9" would sort after "0" and turn the result round.
    EXPECT_LT(ToolInstaller::compareVersions(QStringLiteral("2025.9.1"), QStringLiteral("2025.09.26")), 0);
    EXPECT_GT(ToolInstaller::compareVersions(QStringLiteral("2025.10.01"), QStringLiteral("2025.09.26")), 0);
    EXPECT_EQ(ToolInstaller::compareVersions(QStringLiteral("2025.09.26"), QStringLiteral("2025.09.26")), 0);
    // As numbers 9 is below 10, although as text 0.9 would come after 0.10.1.
    EXPECT_LT(ToolInstaller::compareVersions(QStringLiteral("0.9"), QStringLiteral("0.10.1")), 0);
}

TEST(ToolInstaller, ProgressTextsShowBytes)
{
    // A total of 0 means the size is unknown, so there is no fraction and no " / " with a total in
    // the text.
    auto [fraction, message] = ToolInstaller::downloadProgressMessage(500, 0, QStringLiteral("yt-dlp"));
    EXPECT_EQ(fraction, std::nullopt);
    EXPECT_FALSE(message.contains(QStringLiteral(" / ")));
    EXPECT_TRUE(message.startsWith(QStringLiteral("正在下载 yt-dlp：")));
    // Assigns to the same two names again: 500 of 1000 bytes gives 0.5.
    std::tie(fraction, message) = ToolInstaller::downloadProgressMessage(500, 1000, QStringLiteral("yt-dlp"));
    EXPECT_EQ(fraction, 0.5);
    EXPECT_TRUE(message.contains(QStringLiteral(" / ")));
    // The star before the name is the binary-mode mark of sha256sum and not part of the name. The
    // hash is returned in lower case, so 64 times A becomes 64 times a.
    EXPECT_EQ(ToolInstaller::checksumFor("abc  x\n" + QByteArray(64, 'A') + " *yt-dlp_linux\n", QStringLiteral("yt-dlp_linux")),
              QString(64, QLatin1Char('a')));
}
