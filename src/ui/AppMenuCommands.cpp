#include "AppMenuCommands.h"

#include "WindowRouter.h"
#include "shell/AppNavigation.h"
#include "shell/AppUpdater.h"

#include <QDesktopServices>
#include <QUrl>

namespace pelko {

AppMenuCommands::AppMenuCommands(AppNavigation &navigation, AppUpdater &updater, WindowRouter &router,
                                 QObject *parent)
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
    m_navigation.showSettings(SettingsPane::General);
    m_router.openMain();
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
