/*
 * Finds a published script bundle, installs it after checking it against a pin, and later joins
 * its files into page scripts. Installing runs in a fixed order: tag and host, download, digest,
 * unpacking, a look at the contents, a copy beside the destination, and the swap. Each of these
 * steps throws on failure, and the installed folder is not touched before the swap. Building the
 * scripts needs only the installed folder and the enabled list ids, not the network.
 */
#include "blocker/Scriptlets.h"

#include "async/MainThread.h"
#include "blocker/BlockerErrors.h"
#include "blocker/BlockerNetwork.h"
#include "common/FileSystemError.h"
#include "common/Sha256Hex.h"
#include "online/SiteHosts.h"
#include "platform/AppDirectories.h"
#include "process/ArchiveExtractor.h"
#include "process/ToolErrors.h"
#include "settings/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace pelko::Scriptlets {
namespace {

Q_LOGGING_CATEGORY(lcScriptlets, "pelko.blocker.scriptlets")

const QLatin1String releasePath("/repos/uBlockOrigin/uBOL-home/releases/latest");
const QLatin1String isolatedPrefix(
    "self.chrome = self.chrome || {}; self.chrome.dom = self.chrome.dom || { openOrClosedShadowRoot: e => e.shadowRoot };\n");
constexpr ArchiveLimits archiveLimits{20000, 256 * 1024 * 1024};

// Removes a folder when it goes out of scope, whatever way the install ends.
struct RemovedOnExit {
    QString path;
    // Removing a folder that no longer exists counts as success, so the guard stays quiet after a
    // swap has moved its folder away. An empty path turns it off.
    ~RemovedOnExit()
    {
        if (!path.isEmpty() && !QDir(path).removeRecursively())
            qCWarning(lcScriptlets) << "left behind:" << path;
    }
};

std::optional<QString> readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stateless makes a character cut off at the end of the file an error instead of input held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.readAll());
    // Decoding happens when the result is turned into a QString above, so the error flag means
    // something only from here on.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Copies folders and regular files; links are never followed or copied.
void copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        throw FileSystemError::cannotCreateFolder(to);
    // Hidden and System keep dot files and special entries in the listing. Without FollowSymlinks
    // the iterator does not descend into linked folders.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        // Tested first, because isDir() and isFile() look through a link at its target.
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                throw FileSystemError::cannotCreateFolder(target);
        } else if (info.isFile() && !QFile::copy(path, target)) {
            throw FileSystemError::cannotWrite(target);
        }
    }
}

// Puts `staging` in place of `destination`. With an installed folder the two are exchanged in
// one step where the file system can; elsewhere the old folder is set aside and put back if
// the new one cannot take its place. The old folder is removed only once the new one is in.
void swapIn(const QString &staging, const QString &destination)
{
    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(destination);
    if (!QFileInfo::exists(destination)) {
        // First install: nothing has to be kept, so one rename is enough.
        if (std::rename(from.constData(), to.constData()) != 0)
            throw FileSystemError::cannotMove(staging, destination, QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        QDir(staging).removeRecursively(); // now the old folder
        return;
    }
    // Reached when the exchange fails for whatever reason. The random suffix keeps the name clear
    // of folders left by earlier runs.
    const QString aside = destination + QStringLiteral("-old-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray asideName = QFile::encodeName(aside);
    if (std::rename(to.constData(), asideName.constData()) != 0)
        throw FileSystemError::cannotMove(destination, aside, QString::fromLocal8Bit(strerror(errno)));
    if (std::rename(from.constData(), to.constData()) != 0) {
        // Read before the rename back, which could overwrite errno and hide the real cause.
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        std::rename(asideName.constData(), to.constData());
        throw FileSystemError::cannotMove(staging, destination, reason);
    }
    QDir(aside).removeRecursively();
}

bool allowedArchive(const QUrl &url, const ToolReleaseHosts &hosts)
{
    // Both tests must pass: the host has to lie on the site's own domain, and the host rules have
    // to accept the whole URL.
    return isOnDomain(url.host(), hosts.site.host()) && hosts.isAllowedDownload(url);
}

} // namespace

// These strings are also the folder names inside the bundle, used by install() and sourceText(),
// so changing one breaks both.
QString rawValue(World world) { return world == World::Main ? QStringLiteral("main") : QStringLiteral("isolated"); }

Pin Pin::fromDefaults(const UserDefaults &defaults)
{
    const QJsonObject object = defaults.value(QStringLiteral("blockerScriptletPin")).toObject();
    // An absent or non-string field becomes empty, which makes isSet() false and install() refuse.
    // Lower case matches the form the digest is compared in.
    return Pin{object.value(QLatin1String("tag")).toString(), object.value(QLatin1String("sha256")).toString().toLower()};
}

const QList<std::pair<QString, QStringList>> &rulesetsByList()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order of ids within a list is the order their files are joined in.
    static const QList<std::pair<QString, QStringList>> table{
        {QStringLiteral("ads"), {QStringLiteral("ublock-filters")}},
        {QStringLiteral("privacy"), {QStringLiteral("easyprivacy")}},
        {QStringLiteral("china"), {QStringLiteral("chn-0")}},
        {QStringLiteral("cookies"), {QStringLiteral("annoyances-cookies")}},
        {QStringLiteral("annoyances"), {QStringLiteral("annoyances-overlays"), QStringLiteral("annoyances-others"),
                                        QStringLiteral("annoyances-notifications"), QStringLiteral("annoyances-social")}},
    };
    return table;
}

bool isOnDomain(const QString &host, const QString &domain)
{
    // Two empty names would compare equal, and an empty domain would leave a lone dot as the
    // suffix to match.
    if (host.isEmpty() || domain.isEmpty())
        return false;
    return host.compare(domain, Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}

bool injectsInto(const QUrl &page)
{
    const QString host = page.host();
    // Subdomains of the two sign-in hosts are excluded as well. A page without a host, such as a
    // local file, matches neither and gives true.
    return !isOnDomain(host, SiteHosts::googleAccounts) && !isOnDomain(host, SiteHosts::bilibiliPassport);
}

Task<Release> latestRelease(QNetworkAccessManager &session, ToolReleaseHosts hosts, CancelToken token)
{
    const QUrl url = hosts.apiUrl(releasePath);
    const BlockerNetwork::Reply reply =
        co_await BlockerNetwork::get(session, url, {{"Accept", "application/vnd.github+json"}}, token);
    if (reply.status != 200)
        throw BlockerDownloadError(BlockerDownloadError::Kind::BadServerResponse, url, QStringLiteral("HTTP %1").arg(reply.status));
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    const QJsonObject payload = document.object();
    const QJsonValue tag = payload.value(QLatin1String("tag_name"));
    const QJsonValue assets = payload.value(QLatin1String("assets"));
    // Malformed JSON gives a null document with an empty object, so this one test covers both a
    // parse failure and missing fields.
    if (!document.isObject() || !tag.isString() || !assets.isArray())
        throw BlockerDownloadError(BlockerDownloadError::Kind::CannotParseResponse, url);
    QList<std::pair<QString, QUrl>> parsed;
    for (const QJsonValue &asset : assets.toArray()) {
        const QJsonValue name = asset.toObject().value(QLatin1String("name"));
        const QJsonValue address = asset.toObject().value(QLatin1String("browser_download_url"));
        const QUrl download(address.toString(), QUrl::StrictMode);
        // One malformed asset rejects the whole answer, even if it is not the archive looked for.
        // Strict mode keeps QUrl from repairing a bad address.
        if (!name.isString() || !address.isString() || !download.isValid())
            throw BlockerDownloadError(BlockerDownloadError::Kind::CannotParseResponse, url);
        parsed.append({name.toString(), download});
    }
    for (const auto &[name, download] : parsed) {
        if (!name.endsWith(QLatin1String(".safari.zip")))
            continue;
        // The first matching name decides: if its address is not allowed, the search ends with
        // ResourceUnavailable and later assets are not tried.
        if (!allowedArchive(download, hosts))
            break;
        co_return Release{tag.toString(), download};
    }
    throw BlockerDownloadError(BlockerDownloadError::Kind::ResourceUnavailable, url);
}

Task<> install(Release release, QNetworkAccessManager &session, QString destination, Pin pin, ToolReleaseHosts hosts,
               CancelToken token)
{
    // Checked before any download. The tag only names the release; the digest below ties the pin
    // to the actual bytes.
    if (!pin.isSet() || release.tag != pin.tag)
        throw BlockerDownloadError(BlockerDownloadError::Kind::Unverified, release.zip,
                                   QStringLiteral("release %1, pinned %2").arg(release.tag, pin.tag));
    // Checked again here because a Release can be filled in by any caller, not just by
    // latestRelease().
    if (!allowedArchive(release.zip, hosts))
        throw BlockerDownloadError(BlockerDownloadError::Kind::ResourceUnavailable, release.zip);
    const BlockerNetwork::Reply reply = co_await BlockerNetwork::get(session, release.zip, {}, token, maximumArchiveBytes);
    if (reply.status != 200)
        throw BlockerDownloadError(BlockerDownloadError::Kind::BadServerResponse, release.zip,
                                   QStringLiteral("HTTP %1").arg(reply.status));

    // Declared before the file, so it is destroyed after it and the folder goes last, on success
    // and on every throw.
    const RemovedOnExit work{AppDirectories::makeTemporaryWorkFolder()};
    const QString archive = work.path + QStringLiteral("/ubol.zip");
    QFile file(archive);
    // A short write or a failed flush must stop here, since the digest is taken from the file on
    // disk, the same file the extractor opens.
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.flush())
        throw FileSystemError::cannotWrite(archive, file.errorString());
    file.close();
    // The comparison is case-sensitive, and a Pin not made by fromDefaults() may hold upper-case
    // hex.
    if (sha256HexOfFile(archive) != pin.sha256.toLower())
        throw BlockerDownloadError(BlockerDownloadError::Kind::Unverified, release.zip, QStringLiteral("digest differs"));

    token.throwIfCancelled();
    const QString unpacked = work.path + QStringLiteral("/ubol");
    try {
        // The worker gets no token, so unpacking runs to its end and a cancel takes effect at the
        // check after it. Past that check the copy and swap are no longer interrupted.
        co_await runOnWorker([archive, unpacked] { ArchiveExtractor::extract(archive, unpacked, archiveLimits); });
    } catch (const ToolInstallError &error) {
        throw BlockerDownloadError(BlockerDownloadError::Kind::CorruptArchive, release.zip, error.userMessage());
    }
    token.throwIfCancelled();
    const QString source = unpacked + QStringLiteral("/rulesets/scripting/scriptlet");
    for (const World world : {World::Main, World::Isolated}) {
        const QFileInfo begin(source + QLatin1Char('/') + rawValue(world) + QStringLiteral("/scriptlet-begin.js"));
        // isFile() follows links, and copyTree() leaves links out, so a linked begin file would
        // pass here but be absent once installed.
        if (!begin.isFile() || begin.isSymLink())
            throw BlockerDownloadError(BlockerDownloadError::Kind::CorruptArchive, release.zip, begin.filePath());
    }

    // Staged beside the destination, on its file system, so that the swap is a rename.
    const QFileInfo target(destination);
    QDir().mkpath(target.absolutePath());
    // For a destination ending in "Scriptlets" this gives "Scriptlets-" and a random id. The guard
    // clears a half-made copy if copyTree() throws.
    const RemovedOnExit staging{target.absoluteFilePath() + QLatin1Char('-') +
                                QUuid::createUuid().toString(QUuid::WithoutBraces)};
    // Only the scriptlet folder is kept; the rest of the archive goes with the work folder.
    copyTree(source, staging.path);
    swapIn(staging.path, target.absoluteFilePath());
}

std::optional<QString> sourceText(World world, const QStringList &enabledLists, const QString &folder)
{
    const QString worldFolder = QDir(folder).filePath(rawValue(world));
    QStringList rulesets;
    // Files follow the order of the enabled lists, then the table's order within each. An unknown
    // id adds nothing, and a repeated id adds its files again.
    for (const QString &id : enabledLists) {
        for (const auto &[list, ids] : rulesetsByList()) {
            if (list == id)
                rulesets << ids;
        }
    }
    if (rulesets.isEmpty())
        return std::nullopt;
    QStringList parts;
    for (const QString &ruleset : rulesets) {
        // A ruleset whose file is missing or not valid UTF-8 is passed over, and the others still
        // count.
        if (std::optional<QString> text = readUtf8(worldFolder + QLatin1Char('/') + ruleset + QStringLiteral(".js")))
            parts << *text;
    }
    // Tested before the frame files are added, so a begin and end with nothing between them are
    // never returned as a script.
    if (parts.isEmpty())
        return std::nullopt;
    const std::optional<QString> begin = readUtf8(worldFolder + QStringLiteral("/scriptlet-begin.js"));
    const std::optional<QString> end = readUtf8(worldFolder + QStringLiteral("/scriptlet-end.js"));
    if (!begin || !end)
        return std::nullopt;
    parts.prepend(*begin);
    parts.append(*end);
    // One ruleset R gives begin, R and end with "\n;\n" between them. The line break ends a
    // trailing line comment, and the semicolon stops a file from being read as a continuation of
    // the one before.
    const QString text = parts.join(QStringLiteral("\n;\n"));
    return world == World::Isolated ? isolatedPrefix + text : text;
}

Task<Scripts> userScriptSources(QStringList enabledLists, QString folder)
{
    co_return co_await runOnWorker([enabledLists = std::move(enabledLists), folder = std::move(folder)] {
        // Each world is absent or present on its own: rulesets with files only under "main" leave
        // the isolated script empty.
        return Scripts{sourceText(World::Main, enabledLists, folder), sourceText(World::Isolated, enabledLists, folder)};
    });
}

} // namespace pelko::Scriptlets
