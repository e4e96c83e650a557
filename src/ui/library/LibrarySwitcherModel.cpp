/*
 * Feeds the switcher's face and menu in QML and hands menu choices to the library actions. It
 * keeps no copy of any value: every read asks the library or the settings again. Signals from both
 * services are joined into the one changed signal, which makes QML bindings read the name, count,
 * tooltip and list afresh.
 */
#include "LibrarySwitcherModel.h"

#include "LibraryActions.h"
#include "library/LibraryService.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QVariantMap>

namespace pelko {

LibrarySwitcherModel::LibrarySwitcherModel(LibraryService &library, AppSettings &settings, LibraryActions &actions,
                                           QObject *parent)
    : QObject(parent), m_library(library), m_settings(settings), m_actions(actions)
{
    // A new root changes the name, the tooltip and which entry counts as open; the other two
    // signals stand for the film count and the recent list.
    connect(&library, &LibraryService::rootURLChanged, this, &LibrarySwitcherModel::changed);
    connect(&library, &LibraryService::itemsChanged, this, &LibrarySwitcherModel::changed);
    connect(&settings, &AppSettings::recentLibraryPathsChanged, this, &LibrarySwitcherModel::changed);
}

QString LibrarySwitcherModel::name() const
{
    return m_library.name();
}

QString LibrarySwitcherModel::filmCount() const
{
    return filmCountText(int(m_library.items().size()));
}

QString LibrarySwitcherModel::tooltip() const
{
    return switcherTooltip(m_library.rootURL());
}

QList<SwitcherLibrary> LibrarySwitcherModel::libraryList() const
{
    // The disk check is passed in as a function, so the list's rules can run without touching the
    // disk.
    return switcherLibraries(m_library.rootURL(), m_settings.recentLibraryPaths(),
                             [](const QString &path) { return QFileInfo::exists(path); });
}

QVariantList LibrarySwitcherModel::libraries() const
{
    QVariantList list;
    for (const SwitcherLibrary &entry : libraryList())
        list.append(QVariantMap{{"name", entry.name}, {"path", entry.folder}, {"isOpen", entry.isOpen}});
    return list;
}

QString LibrarySwitcherModel::heading() const
{
    return QCoreApplication::translate("Library", "资料库");
}

QString LibrarySwitcherModel::newTitle() const
{
    return QCoreApplication::translate("Library", "新建资料库…");
}

QString LibrarySwitcherModel::openTitle() const
{
    return QCoreApplication::translate("Library", "打开资料库…");
}

QString LibrarySwitcherModel::revealTitle() const
{
    return LibraryActions::revealTitle();
}

void LibrarySwitcherModel::choose(int index)
{
    // The list is built anew, so the index counts against the order of this moment. With two
    // libraries listed, −1 and 2 fall outside and do nothing.
    const QList<SwitcherLibrary> list = libraryList();
    if (index < 0 || index >= list.size() || list[index].isOpen)
        return;
    m_actions.switchToLibrary(list[index].folder);
}

void LibrarySwitcherModel::newLibrary()
{
    m_actions.createLibrary();
}

void LibrarySwitcherModel::openLibrary()
{
    m_actions.chooseLibrary();
}

void LibrarySwitcherModel::reveal()
{
    m_actions.revealInFileManager();
}

} // namespace pelko
