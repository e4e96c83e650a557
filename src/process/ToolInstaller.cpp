/*
 * Installs a tool as a chain of coroutine phases driven by a ReleaseSpec, which picks the assets
 * for this machine. The asset goes into a temporary work folder, is compared with the published
 * SHA-256, unpacked if needed, moved into a fresh version folder, run once and only then linked as
 * current. Each phase throws to stop the chain, so the order is what protects the tool in use: no
 * link changes before the last phase. An update first compares the installed version with the
 * latest tag and enters the same chain only when the tag is newer. File work runs on workers and
 * passes values between phases instead of sharing state.
 */
#include "process/ToolInstaller.h"

#include "async/Latch.h"
#include "async/MainThread.h"
#include "common/FileSystemError.h"
#include "common/Sha256Hex.h"
#include "common/TextFormat.h"
#include "platform/AppDirectories.h"
#include "process/ArchiveExtractor.h"
#include "process/DownloadErrors.h"
#include "process/FileDownloader.h"
#include "process/ProcessRunner.h"
#include "process/ToolErrors.h"
#include "process/UncachedNetwork.h"
#include "platform/TemporaryWorkFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sys/utsname.h>

#include <coroutine>
#include <memory>

namespace pelko {
namespace {

// Asks the running kernel for its machine name. A failed call or any name other than the two ARM
// prefixes gives false, which makes the specs choose their x86-64 assets.
bool isArm64()
{
    utsname name{};
    if (::uname(&name) != 0)
        return false;
    const QByteArray machine(name.machine);
    return machine.startsWith("aarch64") || machine.startsWith("arm64");
}

// What one managed tool is made of and where its release lives.
struct ReleaseSpec {
    ExternalTool tool;
    QString label;              // in progress texts
    QString repository;         // "owner/name" on the code-hosting site
    QString tag;                // empty: resolve the latest release first
    QStringList assets;         // candidates in order; the next only after an HTTP error status
    QString checksumFile;       // in the same release; empty: the digest the release API lists
    bool isArchive = false;
    // Has to end in the five characters "-dist": install() and makeCurrent() chop them off to form
    // the version folder's name, so "yt-dlp-dist" gives "yt-dlp".
    QString distName;           // "<name>-dist" link in the tools folder
    // Parallel to linkNames and to the list unpackExecutables() returns: the same index means the
    // same program in all three. A release that is no archive can have one entry only.
    QStringList executables;    // names inside the dist folder, first is the one returned
    QStringList linkNames;      // the links in the tools folder, one per executable
};

// The downloaded file is itself the program, so one name serves as asset and executable, and only
// the link carries the plain name. The tag stays empty and is looked up at install time.
ReleaseSpec ytDlpSpec()
{
    const QString asset = isArm64() ? QStringLiteral("yt-dlp_linux_aarch64") : QStringLiteral("yt-dlp_linux");
    return {ExternalTool::YtDlp, QStringLiteral("yt-dlp"), QStringLiteral("yt-dlp/yt-dlp"), {}, {asset},
            QStringLiteral("SHA2-256SUMS"), false, QStringLiteral("yt-dlp-dist"), {asset}, {QStringLiteral("yt-dlp")}};
}

// With no checksum file named, publishedChecksum() takes the digest from the release's API record
// instead.
ReleaseSpec quickJSSpec()
{
    const QString asset = isArm64() ? QStringLiteral("qjs-linux-aarch64") : QStringLiteral("qjs-linux-x86_64");
    return {ExternalTool::QuickJS, QStringLiteral("QuickJS"), QStringLiteral("quickjs-ng/quickjs"), {}, {asset},
            {}, false, QStringLiteral("qjs-dist"), {asset}, {QStringLiteral("qjs")}};
}

ReleaseSpec ffmpegSpec()
{
    // Static GPL builds with libass, republished daily under the release "latest".
    const QString arch = isArm64() ? QStringLiteral("linuxarm64") : QStringLiteral("linux64");
    // The tag is fixed, so an install needs no lookup of the latest release. The second archive is
    // tried only when the server answers the first with an HTTP error status.
    return {ExternalTool::FFmpeg,
            QStringLiteral("FFmpeg"),
            QStringLiteral("BtbN/FFmpeg-Builds"),
            QStringLiteral("latest"),
            {QStringLiteral("ffmpeg-n7.1-latest-%1-gpl-7.1.tar.xz").arg(arch),
             QStringLiteral("ffmpeg-master-latest-%1-gpl.tar.xz").arg(arch)},
            QStringLiteral("checksums.sha256"),
            true,
            QStringLiteral("ffmpeg-dist"),
            {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")},
            {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}};
}

ReleaseSpec specFor(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::YtDlp: return ytDlpSpec();
    case ExternalTool::FFmpeg: return ffmpegSpec();
    case ExternalTool::QuickJS: return quickJSSpec();
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new tool has no case here.
    return ytDlpSpec();
}

// Turns a tag into a folder name part: characters outside the set become "_", so "a/b" starts as
// "a_b", and the length is capped at 40. The random base-36 tail gives a reinstall of the same tag
// a new folder, so the copy in use is not written over.
QString safeStamp(const QString &tag)
{
    QString stamp = tag;
    stamp.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return stamp.left(40) + QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate(), 36);
}

// Makes `linkPath` a symbolic link to `target`, replacing whatever is there with one rename.
void replaceWithLink(const QString &linkPath, const QString &target)
{
    // The temporary link sits beside the final one, which keeps the rename within one file system
    // and therefore atomic. The random tail matters because creating a link fails when the name is
    // taken.
    const QString temporary = linkPath + QStringLiteral(".new-") +
                              QString::number(QRandomGenerator::global()->generate(), 36);
    if (!QFile::link(target, temporary))
        throw FileSystemError::cannotWrite(linkPath);
    const QFileInfo existing(linkPath);
    // isDir() follows links, so a link to a folder also answers true; the second test keeps such
    // links for the plain rename below.
    if (existing.isDir() && !existing.isSymLink()) {
        // An older layout kept a real folder here; a link cannot be renamed over it.
        const QString aside = linkPath + QStringLiteral(".old-") + QString::number(QRandomGenerator::global()->generate(), 36);
        // A failure here is not checked, because the real folder then still stands at the link's
        // path and the rename below fails and throws.
        QDir().rename(linkPath, aside);
        QDir(aside).removeRecursively();
    }
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(linkPath).constData()) != 0) {
        // Removes the unused link only, not what it points to, so that a failed swap leaves no
        // stray entry in the tools folder.
        QFile::remove(temporary);
        throw FileSystemError::cannotMove(temporary, linkPath);
    }
}

// Searches all levels, so the archive's own top folder need not be known. Only files count, and
// the first match is taken; an empty string means there is none.
QString findExecutable(const QString &folder, const QString &name)
{
    QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// Sets the whole mode to rwxr-xr-x, since a plainly downloaded file has no execute permission and
// checkVersion() could not start it.
void makeExecutable(const QString &path)
{
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther;
    if (!QFile::setPermissions(path, mode))
        throw FileSystemError::cannotWrite(path);
}

// An unreadable file looks like an empty one. For checksum data that ends in an empty checksum,
// which verifyChecksum() refuses.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

ToolInstaller::ToolInstaller(QString toolsFolder, ToolReleaseHosts hosts)
    : m_toolsFolder(std::move(toolsFolder)), m_hosts(std::move(hosts))
{
}

// A total below 1 counts as unknown, which also avoids dividing by zero. Otherwise 1 of 4 bytes
// gives 0.25, and the clamp holds the fraction at 1 when more arrives than was announced.
std::pair<std::optional<double>, QString> ToolInstaller::downloadProgressMessage(std::int64_t received,
                                                                                 std::int64_t total, const QString &label)
{
    const QString head = QCoreApplication::translate("Settings", "正在下载 %1：%2").arg(label, formatByteCount(received));
    if (total < 1)
        return {std::nullopt, head};
    return {std::clamp(double(received) / double(total), 0.0, 1.0), head + QStringLiteral(" / ") + formatByteCount(total)};
}

// Walks both strings together, comparing digit runs as numbers and other characters one by one.
// For "2025.9.1" and "2025.09.26" the runs 2025 and 9 are equal, then 1 against 26 gives -1.
int ToolInstaller::compareVersions(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            QString na = a.mid(i, ei - i), nb = b.mid(j, ej - j);
            // Leading zeros carry no value, so "09" becomes "9"; one digit is kept so that "0" and
            // "00" both end as "0".
            while (na.size() > 1 && na.startsWith(QLatin1Char('0')))
                na.remove(0, 1);
            while (nb.size() > 1 && nb.startsWith(QLatin1Char('0')))
                nb.remove(0, 1);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // order correctly as text. Nothing is converted to an integer, so a run of any length
            // cannot overflow.
            if (na.size() != nb.size())
                return na.size() < nb.size() ? -1 : 1;
            if (const int c = na.compare(nb); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    // All shared parts are equal here, so the string with something left over is the newer one:
    // "1.0.1" comes after "1.0".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

QString ToolInstaller::checksumFor(const QByteArray &checksumList, const QString &assetName)
{
    for (const QByteArray &line : checksumList.split('\n')) {
        // simplified() folds the two spaces between hash and name into one and drops a trailing
        // carriage return, so the split gives no empty fields.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        QByteArray name = fields.last();
        // Checksum tools put "*" before the name of a file read in binary mode; it is no part of
        // the name.
        if (name.startsWith('*'))
            name.remove(0, 1);
        // The name has to match in full, and 64 is the length of a SHA-256 in hex, so a line with
        // a different kind of hash is passed over.
        if (QString::fromUtf8(name) == assetName && fields.first().size() == 64)
            return QString::fromLatin1(fields.first()).toLower();
    }
    return {};
}

// Sends a HEAD request, as only the address it ends at is of interest. Throws on cancellation, on
// a missing HTTP answer, on a status outside 200 to 299, and when the final address names no tag.
Task<QString> ToolInstaller::latestReleaseVersion(QString repository, QString name, CancelToken token) const
{
    token.throwIfCancelled();
    const QUrl address = m_hosts.siteUrl(QLatin1Char('/') + repository + QStringLiteral("/releases/latest"));
    QNetworkRequest request = uncachedRequest(address);
    request.setTransferTimeout(60000);
    std::unique_ptr<QNetworkReply> reply(uncachedNetworkAccess().head(request));
    Latch finished;
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [finished] { finished.open(); });
    QNetworkReply *raw = reply.get();
    // Cancelling may happen on another thread, so the abort is queued to the thread the reply
    // belongs to. The aborted reply still emits finished, which ends the wait below.
    CancelRegistration registration = token.onCancel([raw] {
        QMetaObject::invokeMethod(raw, [raw] { raw->abort(); }, Qt::QueuedConnection);
    });
    co_await finished;
    // The callback holds a raw pointer, so it has to be dropped before the reply is destroyed. The
    // check that follows comes before the status tests, so that an aborted request counts as
    // cancelled and not as a network error.
    registration.reset();
    token.throwIfCancelled();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived at all, which is told apart from a server that
    // answered with an error.
    if (!status.isValid())
        throw NetworkError(NetworkError::Kind::CannotConnect, address, raw->errorString());
    if (status.toInt() < 200 || status.toInt() > 299)
        throw HttpStatusError(status.toInt(), address);
    // Uses the address after redirects: a path ending in "/releases/tag/2025.10.01" has "tag" next
    // to last and gives "2025.10.01". A repository without a release does not end in that form.
    const QStringList path = raw->url().path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.size() < 2 || path.at(path.size() - 2) != QLatin1String("tag"))
        throw ToolInstallError(QCoreApplication::translate("Settings", "无法获取 %1 最新版本").arg(name));
    co_return path.last();
}

namespace {

// The SHA-256 the release publishes for `asset`: from its checksum file, or from the digest
// its API record lists.
Task<QString> publishedChecksum(const ToolReleaseHosts &hosts, ReleaseSpec spec, QString tag, QString asset,
                                QString folder, CancelToken token)
{
    // `hosts` is a reference, so the caller must await this task while its own object lives. Both
    // branches return lower-case hex, or an empty string when the asset is not listed.
    if (!spec.checksumFile.isEmpty()) {
        const QUrl url = hosts.siteUrl(QStringLiteral("/%1/releases/download/%2/%3").arg(spec.repository, tag, spec.checksumFile));
        const QString path = folder + QStringLiteral("/checksums");
        co_await FileDownloader::download(url, path, {}, token);
        co_return ToolInstaller::checksumFor(readAll(path), asset);
    }
    const QUrl url = hosts.apiUrl(QStringLiteral("/repos/%1/releases/tags/%2").arg(spec.repository, tag));
    const QString path = folder + QStringLiteral("/release.json");
    co_await FileDownloader::download(url, path, {}, token);
    // Data that is no valid JSON, or has no "assets", becomes an empty array here, so it ends as a
    // missing checksum rather than as a parse error.
    const QJsonArray assets = QJsonDocument::fromJson(readAll(path)).object().value(QStringLiteral("assets")).toArray();
    for (const QJsonValue &entry : assets) {
        const QJsonObject object = entry.toObject();
        const QString digest = object.value(QStringLiteral("digest")).toString();
        // The prefix test skips digests of another algorithm, and mid(7) then drops the seven
        // characters of "sha256:".
        if (object.value(QStringLiteral("name")).toString() == asset && digest.startsWith(QStringLiteral("sha256:")))
            co_return digest.mid(7).toLower();
    }
    co_return QString();
}

using Report = std::function<void(std::optional<double>, const QString &)>;

struct DownloadedAsset {
    QString name;
    QString path;
};

// Phase 1: the first candidate asset the server has, into the work folder.
Task<DownloadedAsset> downloadAsset(ToolReleaseHosts hosts, ReleaseSpec spec, QString tag, QString folder, Report report,
                                    CancelToken token)
{
    report(0.0, QCoreApplication::translate("Settings", "正在下载 %1…").arg(spec.label));
    for (qsizetype i = 0; i < spec.assets.size(); ++i) {
        const QUrl url = hosts.siteUrl(QStringLiteral("/%1/releases/download/%2/%3").arg(spec.repository, tag, spec.assets.at(i)));
        // Tested for each candidate before its request is sent, so a refused address is never
        // contacted.
        if (!hosts.isAllowedDownload(url))
            throw ToolInstallError(QCoreApplication::translate("Settings", "%1 的下载地址不安全（%2），已停止安装").arg(spec.label, url.toString()));
        const QString target = folder + QLatin1Char('/') + spec.assets.at(i);
        try {
            co_await FileDownloader::download(url, target, [report, label = spec.label](std::int64_t received, std::int64_t total) {
                const auto [fraction, message] = ToolInstaller::downloadProgressMessage(received, total, label);
                report(fraction, message);
            }, token);
            co_return DownloadedAsset{spec.assets.at(i), target};
        } catch (const HttpStatusError &) {
            // Only an HTTP error status leads on to the next candidate; with none left, the
            // server's error goes to the caller. A cancellation or a lost connection is not caught
            // here and ends the install at once.
            if (i + 1 == spec.assets.size())
                throw;
        }
        // Sets the progress back to zero, as the failed candidate may already have reported some.
        report(0.0, QCoreApplication::translate("Settings", "正在下载 %1…").arg(spec.label));
    }
    // Reached only when the spec lists no assets, since the last candidate either returns or
    // throws.
    throw ToolInstallError(QCoreApplication::translate("Settings", "无法下载 %1").arg(spec.label));
}

// Phase 2: nothing downloaded runs before it matches what the release publishes. The file is
// hashed on a worker.
Task<> verifyChecksum(ToolReleaseHosts hosts, ReleaseSpec spec, QString tag, DownloadedAsset asset, QString folder,
                      Report report, CancelToken token)
{
    report(std::nullopt, QCoreApplication::translate("Settings", "正在校验 %1…").arg(spec.label));
    const QString expected = co_await publishedChecksum(hosts, spec, tag, asset.name, folder, token);
    // A missing checksum stops the install just as a wrong one does. Without this the user would
    // be told of a mismatch that was never measured.
    if (expected.isEmpty())
        throw ToolInstallError(QCoreApplication::translate("Settings", "无法校验 %1：发布中没有它的 SHA-256 校验值，已停止安装").arg(spec.label));
    const QString actual = co_await runOnWorker([path = asset.path] { return sha256HexOfFile(path); });
    token.throwIfCancelled();
    if (actual != expected)
        throw ToolInstallError(QCoreApplication::translate("Settings", "%1 校验失败：下载的文件与发布的 SHA-256 校验值不符，已停止安装").arg(spec.label));
}

// Phase 3: the executables of the release, unpacked on a worker when it is an archive.
Task<QStringList> unpackExecutables(ReleaseSpec spec, DownloadedAsset asset, QString folder, Report report,
                                    CancelToken token)
{
    // The download is already the executable, so it is passed on as it is, still in the work
    // folder.
    if (!spec.isArchive)
        co_return QStringList{asset.path};
    report(std::nullopt, QCoreApplication::translate("Settings", "正在解压 %1…").arg(spec.label));
    co_return co_await runOnWorker([spec, archive = asset.path, unpacked = folder + QStringLiteral("/extracted"), token] {
        ArchiveExtractor::extract(archive, unpacked, {}, token);
        QStringList sources;
        // Follows the order of spec.executables, because placeVersion() matches the results to
        // names by index. One missing program fails the whole install.
        for (const QString &name : spec.executables) {
            const QString found = findExecutable(unpacked, name);
            if (found.isEmpty())
                throw ToolInstallError(QCoreApplication::translate("Settings", "压缩包中没有找到 %1").arg(name));
            sources.append(found);
        }
        return sources;
    });
}

// Phase 4, on a worker: the new version in a folder of its own; the current one is not touched
// until the swap.
void placeVersion(const ReleaseSpec &spec, const QStringList &sources, const QString &versionFolder,
                  const CancelToken &token)
{
    if (!QDir().mkpath(versionFolder))
        throw FileSystemError::cannotCreateFolder(versionFolder);
    for (qsizetype i = 0; i < sources.size(); ++i) {
        token.throwIfCancelled();
        const QString placed = versionFolder + QLatin1Char('/') + spec.executables.at(i);
        // The work folder can lie on another file system, so a failed move gets a second chance as
        // a copy. The leftover source goes with the work folder.
        if (!QFile::rename(sources.at(i), placed) && !(QFile::copy(sources.at(i), placed)))
            throw FileSystemError::cannotMove(sources.at(i), placed);
        makeExecutable(placed);
    }
}

// Phase 5: a copy that cannot tell its version is no working install.
Task<> checkVersion(ReleaseSpec spec, QString versionFolder, Report report, CancelToken token)
{
    report(std::nullopt, QCoreApplication::translate("Settings", "正在检查 %1…").arg(spec.label));
    // Each executable is run from the version folder by its full path, before any link leads to
    // it. One broken program, such as ffprobe beside a working ffmpeg, is enough to refuse the
    // version.
    for (const QString &name : spec.executables) {
        const QString placed = versionFolder + QLatin1Char('/') + name;
        bool works = false;
        try {
            ProcessOptions options;
            options.arguments = spec.tool == ExternalTool::FFmpeg ? QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-version")}
                                                                  : toolVersionArguments(spec.tool);
            options.collectStandardOutput = true;
            const ProcessResult result = co_await ProcessRunner::run(placed, std::move(options), token);
            works = !result.standardOutput.trimmed().isEmpty();
        } catch (const AppError &error) {
            throw ToolInstallError(QCoreApplication::translate("Settings", "%1 安装失败：新版本无法运行（%2）").arg(spec.label, error.userMessage()));
        }
        // Stands outside the try block on purpose: this error is an AppError too, and the handler
        // above would wrap it in the message for a program that cannot run.
        if (!works)
            throw ToolInstallError(QCoreApplication::translate("Settings", "%1 安装失败：新版本没有报告版本号").arg(spec.label));
    }
}

// Phase 6, on a worker: the swap of the links, then older versions go; a running copy keeps
// its open files.
void makeCurrent(const ReleaseSpec &spec, const QString &bin, const QString &versionName)
{
    // The target is a bare folder name, so the link resolves within the tools folder. Existing
    // executable links run through this one, so this single rename already moves them to the new
    // version.
    replaceWithLink(bin + QLatin1Char('/') + spec.distName, versionName);
    for (qsizetype i = 0; i < spec.linkNames.size(); ++i) {
        const QString link = bin + QLatin1Char('/') + spec.linkNames.at(i);
        const QString target = spec.distName + QLatin1Char('/') + spec.executables.at(i);
        replaceWithLink(link, target);
    }
    // For "yt-dlp-dist" the prefix is "yt-dlp-", which the dist link matches as well, because a
    // link to a folder is listed as a folder. The test in the loop therefore spares both that link
    // and the version just installed.
    const QString prefix = spec.distName.chopped(5) + QLatin1Char('-');
    for (const QString &entry : QDir(bin).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry != versionName && entry != spec.distName)
            QDir(bin + QLatin1Char('/') + entry).removeRecursively();
    }
}

// Everything below holds values only: the installer may go while an install runs on.
Task<QString> install(QString toolsFolder, ToolReleaseHosts hosts, ReleaseSpec spec, ToolProgress progress,
                      CancelToken token)
{
    const QString bin = AppDirectories::createDirectory(toolsFolder);
    const Report report = [progress](std::optional<double> fraction, const QString &message) {
        if (progress)
            progress(fraction, message);
    };
    const TemporaryWorkFolder work; // removed when the install ends, however it ends
    QString tag = spec.tag;
    // The temporary installer lives until the awaited expression is complete, so the lookup can
    // use its members throughout.
    if (tag.isEmpty())
        tag = co_await ToolInstaller(toolsFolder, hosts).latestReleaseVersion(spec.repository, spec.label, token);

    const DownloadedAsset asset = co_await downloadAsset(hosts, spec, tag, work.path(), report, token);
    co_await verifyChecksum(hosts, spec, tag, asset, work.path(), report, token);
    const QStringList sources = co_await unpackExecutables(spec, asset, work.path(), report, token);

    const QString versionName = spec.distName.chopped(5) + QLatin1Char('-') + safeStamp(tag);
    const QString versionFolder = bin + QLatin1Char('/') + versionName;
    // A coroutine cannot await inside a catch handler, so the exception is stored and the clean-up
    // runs after it.
    std::exception_ptr failure;
    try {
        co_await runOnWorker([spec, sources, versionFolder, token] { placeVersion(spec, sources, versionFolder, token); });
        co_await checkVersion(spec, versionFolder, report, token);
        // The last point at which cancelling has an effect: makeCurrent() takes no token, so a
        // swap once begun is not cut short by a cancellation.
        token.throwIfCancelled();
        co_await runOnWorker([spec, bin, versionName] { makeCurrent(spec, bin, versionName); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A version that never became current goes; the old one stays as it was.
        const QString current = QFileInfo(bin + QLatin1Char('/') + spec.distName).symLinkTarget();
        // The swap can fail after the dist link was renamed, for instance at an executable link.
        // The new folder is then in use and has to stay. Without a dist link the target is empty
        // and the folder is removed.
        if (!current.endsWith(QLatin1Char('/') + versionName))
            co_await runOnWorker([versionFolder] { QDir(versionFolder).removeRecursively(); });
        std::rethrow_exception(failure);
    }
    // The path of the link and not of the version folder, so it stays valid after later updates.
    co_return bin + QLatin1Char('/') + spec.linkNames.first();
}

// `installer` is a reference and is read again after the lookup, so it must live until install()
// has taken its copies. An unknown installed version leads straight to an install.
Task<> updateTool(const ToolInstaller &installer, ReleaseSpec spec, InstalledTool installed, ToolProgress progress,
                  CancelToken token)
{
    QString tag = co_await installer.latestReleaseVersion(spec.repository, spec.label, token);
    QString compared = tag;
    // QuickJS tags look like "v0.10.1". With the "v" kept, the comparison would set "0" against
    // "v", find the installed copy older each time and reinstall it.
    if (spec.tool == ExternalTool::QuickJS && compared.startsWith(QLatin1Char('v')))
        compared.remove(0, 1);
    std::optional<QString> current = installed.version;
    if (current && spec.tool == ExternalTool::QuickJS) {
        // "QuickJS-ng version 0.10.1": the version is the word that starts with a digit.
        static const QRegularExpression number(QStringLiteral("\\b\\d[\\w.\\-]*"));
        const auto match = number.match(*current);
        current = match.hasMatch() ? std::optional<QString>(match.captured()) : std::nullopt;
    }
    // An equal or newer copy ends the update without a download: "0.10.1" against "0.10.1" gives
    // 0.
    if (current && ToolInstaller::compareVersions(*current, compared) >= 0)
        co_return;
    // Keeps the tag as published, with its "v", since the download addresses need it. Setting it
    // also spares a second lookup and installs exactly the release that was compared.
    spec.tag = tag;
    co_await install(installer.toolsFolder(), installer.hosts(), spec, std::move(progress), token);
}

} // namespace

// Compares no versions, so it installs again even when the same release is already there.
Task<QString> ToolInstaller::installLatest(ExternalTool tool, ToolProgress progress, CancelToken token) const
{
    co_return co_await install(m_toolsFolder, m_hosts, specFor(tool), std::move(progress), std::move(token));
}

Task<> ToolInstaller::updateYtDlp(InstalledTool installed, ToolProgress progress, CancelToken token) const
{
    // The lookup reports nothing itself, so this text covers the wait for it. An empty progress
    // function is allowed.
    if (progress)
        progress(std::nullopt, QCoreApplication::translate("Settings", "正在检查更新…"));
    co_await updateTool(*this, ytDlpSpec(), std::move(installed), std::move(progress), std::move(token));
}

// Gives no text during the lookup; the first report comes when a download starts, so an up-to-date
// copy reports nothing.
Task<> ToolInstaller::updateQuickJS(InstalledTool installed, ToolProgress progress, CancelToken token) const
{
    co_await updateTool(*this, quickJSSpec(), std::move(installed), std::move(progress), std::move(token));
}

} // namespace pelko
