/*
 * Works out what the onboarding's library step shows, from settings values and an existence check
 * that the caller passes in. missingLibrary decides whether a returning user's library is gone,
 * and header turns that answer into a greeting or a warning. recentRows describes the remembered
 * folders separately and shares displayName with the header.
 */
#include "LibraryStep.h"

#include "common/TextFormat.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pelko::LibraryStep {

namespace {
QString tr(const char *text) { return QCoreApplication::translate("Onboarding", text); }
} // namespace

QString displayName(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    // For "/v/Films.pelko/" fileName() is empty, so one slash is chopped and the name read again:
    // "Films.pelko", then "Films".
    if (name.isEmpty()) // a path ending in "/"
        name = QFileInfo(path.chopped(path.endsWith(QLatin1Char('/')) ? 1 : 0)).fileName();
    const QString extension = QStringLiteral(".pelko");
    // A folder called just ".pelko" keeps its name, since chopping would leave nothing to show.
    if (name.endsWith(extension, Qt::CaseSensitive) && name.size() > extension.size())
        name.chop(extension.size());
    return name;
}

std::optional<QString> missingLibrary(const QString &libraryPath, bool completedOnboarding, const Exists &exists)
{
    if (!completedOnboarding)
        return std::nullopt;
    const std::optional<QString> trimmed = trimmedOrNil(libraryPath);
    // A blank path counts as no library rather than a missing one, so it gets the plain greeting.
    if (!trimmed || exists(*trimmed))
        return std::nullopt;
    return trimmed;
}

OnboardingHeaderLook header(const std::optional<QString> &missingLibrary)
{
    OnboardingHeaderLook look;
    if (!missingLibrary) {
        look.title = tr("欢迎使用 Pelko");
        look.subtitle = tr("影片和字幕以普通文件存放在资料库（.pelko 文件夹）中。");
        return look;
    }
    look.prop = MascotModel::Prop::Question;
    look.gaze = QPointF(-1, 0.15);
    look.title = tr("找不到资料库");
    look.subtitle = tr("「%1」可能被移动、重命名，或在未连接的磁盘上。").arg(displayName(*missingLibrary));
    return look;
}

QList<RecentRow> recentRows(const QStringList &paths, const Exists &exists, const QString &home)
{
    QList<RecentRow> rows;
    for (const QString &path : paths) {
        RecentRow row;
        row.path = path;
        row.name = displayName(path);
        row.exists = exists(path);
        const QString shown = abbreviateHomePath(path, home);
        row.detail = row.exists ? shown : tr("找不到 · %1").arg(shown);
        row.systemImage = row.exists ? QStringLiteral("film.stack") : QStringLiteral("questionmark.folder");
        rows.append(row);
    }
    return rows;
}

} // namespace pelko::LibraryStep
