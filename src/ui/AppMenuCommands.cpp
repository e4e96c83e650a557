/*
 * Turns menu items into calls on the services it is given, and passes their change signals on as
 * its own. Commands that need the main window call openMain() first. The library commands then act
 * through libraryActions(), which depends on the window model currently set, and do nothing
 * further when it is null.
 */
#include "AppMenuCommands.h"

#include "FilePanels.h"
#include "WindowRouter.h"
#include "library/LibraryActions.h"
#include "library/LibraryService.h"
#include "library/LibraryWindowModel.h"
#include "shell/AppNavigation.h"
#include "shell/AppUpdater.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace pelko {

AppMenuCommands::AppMenuCommands(AppNavigation &navigation, LibraryService &library, AppUpdater &updater,
                                 WindowRouter &router, QObject *parent)
    : QObject(parent), m_navigation(navigation), m_library(library), m_updater(updater), m_router(router)
{
    connect(&m_updater, &AppUpdater::canCheckForUpdatesChanged, this, &AppMenuCommands::canCheckForUpdatesChanged);
    connect(&m_library, &LibraryService::rootURLChanged, this, &AppMenuCommands::libraryOpenChanged);
}

bool AppMenuCommands::libraryOpen() const
{
    return m_library.isOpen();
}

LibraryWindowModel *AppMenuCommands::libraryWindow() const
{
    return m_window.data();
}

void AppMenuCommands::setLibraryWindow(LibraryWindowModel *window)
{
    if (m_window == window)
        return;
    // Drops every connection from the old window, so its later signals no longer reach this
    // object.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (window) {
        // The window's actions exist once its model is complete; a closed window clears itself.
        connect(window, &LibraryWindowModel::readyChanged, this, &AppMenuCommands::libraryWindowChanged);
        // A QPointer is already null when destroyed() is emitted, so listeners that read
        // libraryWindow() then get null.
        connect(window, &QObject::destroyed, this, &AppMenuCommands::libraryWindowChanged);
    }
    emit libraryWindowChanged();
}

LibraryActions *AppMenuCommands::libraryActions() const
{
    // Null without a window; canSwitchLibrary() reports exactly this.
    return m_window ? m_window->actions() : nullptr;
}

bool AppMenuCommands::canCheckForUpdates() const
{
    return m_updater.canCheckForUpdates();
}

void AppMenuCommands::showSettings()
{
    m_navigation.showSettings(SettingsPane::General);
    m_router.openMain();
}

void AppMenuCommands::importVideos()
{
    QQuickWindow *main = m_router.openMain();
    if (!m_panels)
        return;
    // The coroutine takes parameters instead of captures: parameters are copied into its frame,
    // while captures would die with the temporary lambda at the first suspension.
    [](QPointer<AppMenuCommands> self, QPointer<QQuickWindow> main) -> Task<> {
        const QList<QUrl> files = co_await self->m_panels->chooseMediaFiles(main);
        // This object may be gone by the time the panel closes, and an empty list means there is
        // nothing to import.
        if (self && !files.isEmpty())
            self->m_navigation.requestImport(files);
    }(this, main);
}

void AppMenuCommands::newLibrary()
{
    m_router.openMain();
    // Looked up after openMain(), since the actions belong to the window's model.
    if (LibraryActions *actions = libraryActions())
        actions->createLibrary();
}

void AppMenuCommands::openLibrary()
{
    m_router.openMain();
    if (LibraryActions *actions = libraryActions())
        actions->chooseLibrary();
}

void AppMenuCommands::revealLibrary()
{
    // Unlike the two commands above, this one does not bring the window forward.
    if (LibraryActions *actions = libraryActions())
        actions->revealLibrary();
}

void AppMenuCommands::checkForUpdates()
{
    m_updater.checkForUpdates();
}

void AppMenuCommands::openCommunity()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(communityLink)));
}

} // namespace pelko
