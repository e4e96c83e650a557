#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "process/ToolReleaseHosts.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

namespace pelko {

class UserDefaults;

// The ready-made scriptlet bundle of the published releases: found on the code-hosting site,
// installed into the blocker's "Scriptlets" folder, and joined into one page script per world
// for the enabled lists. The bundle is code that runs in every page, so only the release the
// program's settings pin (tag and SHA-256 of the archive) is installed.
namespace Scriptlets {

enum class World { Main, Isolated };
QString rawValue(World world);                  // "main", "isolated"
inline constexpr QLatin1String isolatedWorldName{"PelkoScriptlets"};

struct Release {
    QString tag;
    QUrl zip; // the Safari archive
    bool operator==(const Release &) const = default;
};

// The release the program accepts; nothing installs while either field is empty.
struct Pin {
    QString tag;
    QString sha256; // lower-case hex of the archive
    bool isSet() const { return !tag.isEmpty() && sha256.size() == 64; }
    // The settings key "blockerScriptletPin": {"tag": …, "sha256": …}.
    static Pin fromDefaults(const UserDefaults &defaults);
};

// Caps on one archive: 64 MiB downloaded, 20000 entries, 256 MiB unpacked.
inline constexpr qint64 maximumArchiveBytes = 64 * 1024 * 1024;

// List id → ruleset ids, in catalogue order.
const QList<std::pair<QString, QStringList>> &rulesetsByList();

// `host` is `domain` or one of its subdomains (on a dot boundary: "evilgithub.com" is not
// "github.com").
bool isOnDomain(const QString &host, const QString &domain);

// Whether scriptlets may run on a page: never on the sign-in pages.
bool injectsInto(const QUrl &page);

// The latest release's first ".safari.zip" asset, which must lie on the site's own domain.
// Throws NetworkError, BlockerDownloadError or CancelledError.
Task<Release> latestRelease(QNetworkAccessManager &session, ToolReleaseHosts hosts, CancelToken token = {});

// Downloads, checks against `pin`, unpacks and swaps the release's scriptlet folder in as
// `destination`. Any failure leaves the installed folder as it was.
Task<> install(Release release, QNetworkAccessManager &session, QString destination, Pin pin,
               ToolReleaseHosts hosts, CancelToken token = {});

// The page script of one world for the enabled lists: the begin file, the rulesets' files and
// the end file joined by "\n;\n" (the isolated world with a prefix line); absent when no
// ruleset file or either frame file can be read.
std::optional<QString> sourceText(World world, const QStringList &enabledLists, const QString &folder);

struct Scripts {
    std::optional<QString> main;
    std::optional<QString> isolated;
};
// Both worlds, read on a worker.
Task<Scripts> userScriptSources(QStringList enabledLists, QString folder);

} // namespace Scriptlets
} // namespace pelko
