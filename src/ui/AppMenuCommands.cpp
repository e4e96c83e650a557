#include "AppMenuCommands.h"

#include "FilePanels.h"
#include "WindowRouter.h"
#include "shell/AppNavigation.h"
#include "shell/AppUpdater.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace pelko {

AppMenuCommands::AppMenuCommands(AppNavigation &navigation, AppUpdater &updater, WindowRouter &router, QObject *parent)
    : QObject(parent), m_navigation(navigation), m_updater(updater), m_router(router)
{
    connect(&m_updater, &AppUpdater::canCheckForUpdatesChanged, this, &AppMenuCommands::canCheckForUpdatesChanged);
}

bool AppMenuCommands::canCheckForUpdates() const
{
    return m_updater.canCheckForUpdates();
}

void AppMenuCommands::showSettings()
{
    m_navigation.showSettings(SettingsPane::general);
    m_router.openMain();
}

void AppMenuCommands::importVideos()
{
    QQuickWindow *main = m_router.openMain();
    if (!m_panels)
        return;
    [](QPointer<AppMenuCommands> self, QPointer<QQuickWindow> main) -> Task<> {
        const QList<QUrl> files = co_await self->m_panels->chooseMediaFiles(main);
        if (self && !files.isEmpty())
            self->m_navigation.requestImport(files);
    }(this, main);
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
