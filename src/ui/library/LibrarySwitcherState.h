#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace pelko {

// One library of the switcher's menu.
struct SwitcherLibrary {
    QUrl folder;
    QString name;
    bool isOpen = false;
    friend bool operator==(const SwitcherLibrary &, const SwitcherLibrary &) = default;
};

// The open library first (when there is one), then the recent ones that still exist and are
// not the open one, in their stored order. `exists` is asked about each recent path.
QList<SwitcherLibrary> switcherLibraries(const QUrl &openRoot, const QStringList &recentPaths,
                                         const std::function<bool(const QString &)> &exists);

// The folder name, without ".pelko" when it has that extension.
QString switcherLibraryName(const QUrl &folder);

// "12 部影片"
QString filmCountText(int count);

// The tooltip of the switcher: the open folder with the home folder as "~", or empty.
QString switcherTooltip(const QUrl &openRoot);

} // namespace pelko
