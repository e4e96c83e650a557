#pragma once

#include "OnboardingMetrics.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelko {

// The onboarding's first step: make or open a library, or pick one of the recent ones. It keeps
// no state; everything follows the settings and the file system each time it is evaluated.
namespace LibraryStep {

using Exists = std::function<bool(const QString &path)>;

// The folder's last component, without ".pelko" (exactly that, case-sensitive).
QString displayName(const QString &path);

// The library the returning user had, when it is gone: the trimmed `libraryPath` once the
// onboarding was completed, if nothing exists there.
std::optional<QString> missingLibrary(const QString &libraryPath, bool completedOnboarding, const Exists &exists);

OnboardingHeaderLook header(const std::optional<QString> &missingLibrary);

struct RecentRow {
    QString path;
    QString name;
    QString detail;       // the path with "~" for home, or "找不到 · …" when the folder is gone
    QString systemImage;  // "film.stack", or "questionmark.folder" when gone
    bool exists = false;  // opens on click, hovers and reveals only then
    bool operator==(const RecentRow &) const = default;
};
QList<RecentRow> recentRows(const QStringList &paths, const Exists &exists, const QString &home);

} // namespace LibraryStep
} // namespace pelko
