#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class AppNavigation;
class AppUpdater;
class FilePanels;
class LibraryActions;
class LibraryService;
class LibraryWindowModel;
class WindowRouter;

// The state and actions of the in-window menu bar: what is enabled and what each item does.
// Actions that need a service not built yet stay disabled. Main thread only.
class AppMenuCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the program")
    Q_MOC_INCLUDE("library/LibraryWindowModel.h")
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool libraryOpen READ libraryOpen NOTIFY libraryOpenChanged)
    Q_PROPERTY(bool canSwitchLibrary READ canSwitchLibrary NOTIFY libraryWindowChanged)
    // The model of the window "main" while it is open; the library commands act through it, so
    // that a switch asks in that window and with the real number of unfinished jobs.
    Q_PROPERTY(pelko::LibraryWindowModel *libraryWindow READ libraryWindow WRITE setLibraryWindow NOTIFY libraryWindowChanged)

public:
    AppMenuCommands(AppNavigation &navigation, LibraryService &library, AppUpdater &updater, WindowRouter &router,
                    QObject *parent = nullptr);
    // The panels "导入视频…" asks with; without them the item only brings the window forward.
    void setFilePanels(FilePanels *panels) { m_panels = panels; }

    static constexpr const char *communityLink = "https://discord.gg/pelko";

    bool canCheckForUpdates() const;
    bool libraryOpen() const;
    bool canSwitchLibrary() const { return libraryActions() != nullptr; }
    LibraryWindowModel *libraryWindow() const;
    void setLibraryWindow(LibraryWindowModel *window);

    Q_INVOKABLE void showSettings();
    // Brings the window "main" forward, asks for media files and hands the chosen ones to the import.
    Q_INVOKABLE void importVideos();
    // Bring the window "main" forward, then ask in it (first about the unfinished jobs).
    Q_INVOKABLE void newLibrary();
    Q_INVOKABLE void openLibrary();
    Q_INVOKABLE void revealLibrary();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openCommunity();

signals:
    void canCheckForUpdatesChanged();
    void libraryOpenChanged();
    void libraryWindowChanged();

private:
    LibraryActions *libraryActions() const;

    AppNavigation &m_navigation;
    LibraryService &m_library;
    AppUpdater &m_updater;
    WindowRouter &m_router;
    FilePanels *m_panels = nullptr;
    QPointer<LibraryWindowModel> m_window;
};

} // namespace pelko
