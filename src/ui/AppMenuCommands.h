#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class AppNavigation;
class AppUpdater;
class FilePanels;
class WindowRouter;

// The state and actions of the in-window menu bar: what is enabled and what each item does.
// Actions that need a service not built yet stay disabled. Main thread only.
class AppMenuCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the program")
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool libraryOpen READ libraryOpen NOTIFY libraryOpenChanged)
    Q_PROPERTY(bool canSwitchLibrary READ canSwitchLibrary CONSTANT)

public:
    AppMenuCommands(AppNavigation &navigation, AppUpdater &updater, WindowRouter &router, QObject *parent = nullptr);
    // The panels "导入视频…" asks with; without them the item only brings the window forward.
    void setFilePanels(FilePanels *panels) { m_panels = panels; }

    static constexpr const char *communityLink = "https://discord.gg/pelko";

    bool canCheckForUpdates() const;
    bool libraryOpen() const { return false; } // follows LibraryService.isOpen once it joins
    bool canSwitchLibrary() const { return false; } // the library panels join with the library window

    Q_INVOKABLE void showSettings();
    // Brings the window "main" forward, asks for media files and hands the chosen ones to the import.
    Q_INVOKABLE void importVideos();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openCommunity();

signals:
    void canCheckForUpdatesChanged();
    void libraryOpenChanged();

private:
    AppNavigation &m_navigation;
    AppUpdater &m_updater;
    WindowRouter &m_router;
    FilePanels *m_panels = nullptr;
};

} // namespace pelko
