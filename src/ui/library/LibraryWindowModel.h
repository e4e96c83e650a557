#pragma once

#include "library/LibraryTypes.h"
#include "shell/URLScheme.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace pelko {

class AppNavigation;
class AppSettings;
class ExportNoticeModel;
class RenderQueueModel;
class ImportSheetModel;
class LibraryActions;
class LibraryService;
class LibrarySwitcherModel;
class PipelineCoordinator;
class QuickPrompter;
class SidebarModel;
class SpeechModelStore;
class ToolManager;
class VideoImporter;
class WindowRouter;

// The library window's root: onboarding or the library, the page for the sidebar selection,
// and the window's reactions (a library switch resets a source filter, a sign-in request
// moves to the browser, the application becoming active rescans). Given the shared services by the window, it builds the models of its parts once
// they are all set. Main thread.
class LibraryWindowModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("SidebarModel.h")
    Q_MOC_INCLUDE("LibrarySwitcherModel.h")
    Q_MOC_INCLUDE("ImportSheetModel.h")
    Q_MOC_INCLUDE("ExportNoticeModel.h")
    Q_MOC_INCLUDE("RenderQueueModel.h")
    Q_MOC_INCLUDE("QuickPrompter.h")
    Q_MOC_INCLUDE("LibraryActions.h")
    Q_PROPERTY(QObject *settings MEMBER m_settingsObject)
    Q_PROPERTY(QObject *navigation MEMBER m_navigationObject)
    Q_PROPERTY(QObject *library MEMBER m_libraryObject)
    Q_PROPERTY(QObject *pipeline MEMBER m_pipelineObject)
    Q_PROPERTY(QObject *tools MEMBER m_toolsObject)
    Q_PROPERTY(QObject *models MEMBER m_modelsObject)
    // The built-in browser (a BrowserModel), which signs in for a job that needs it.
    Q_PROPERTY(QObject *browser MEMBER m_browserObject)
    // The usage recorder (a UsageRecorder); without one the window's events go nowhere.
    Q_PROPERTY(QObject *usage MEMBER m_usageObject)
    Q_MOC_INCLUDE("WindowRouter.h")
    // Opens the windows the window's parts ask for (the import sheet's explainers).
    Q_PROPERTY(pelko::WindowRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool showsLibrary READ showsLibrary NOTIFY showsLibraryChanged)
    // "library", "browser" or "settings"; the key changes whenever a fresh page is due.
    Q_PROPERTY(QString pageKind READ pageKind NOTIFY pageChanged)
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY pageChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
    // The library page's scope: "" for every film, else the source's raw value.
    Q_PROPERTY(QString pageScope READ pageScope NOTIFY pageChanged)
    // The settings pane shown ("general", …), "" on other pages.
    Q_PROPERTY(QString pagePane READ pagePane NOTIFY pageChanged)
    // The stand-in for the first-run flow until it joins: a title and a hint.
    Q_PROPERTY(QString onboardingTitle READ onboardingTitle CONSTANT)
    Q_PROPERTY(QString onboardingHint READ onboardingHint CONSTANT)
    Q_PROPERTY(pelko::SidebarModel *sidebar READ sidebar NOTIFY readyChanged)
    Q_PROPERTY(pelko::LibrarySwitcherModel *switcher READ switcher NOTIFY readyChanged)
    Q_PROPERTY(pelko::ImportSheetModel *importSheet READ importSheet NOTIFY readyChanged)
    Q_PROPERTY(pelko::ExportNoticeModel *notice READ notice NOTIFY readyChanged)
    Q_PROPERTY(pelko::RenderQueueModel *renderQueue READ renderQueue NOTIFY readyChanged)
    Q_PROPERTY(pelko::QuickPrompter *prompter READ prompter NOTIFY readyChanged)
    // For the pages in the detail area (the settings page switches libraries through it, so
    // that a switch asks with the real number of unfinished jobs).
    Q_PROPERTY(pelko::LibraryActions *actions READ actions NOTIFY readyChanged)

public:
    explicit LibraryWindowModel(QObject *parent = nullptr);
    ~LibraryWindowModel() override;

    void classBegin() override {}
    void componentComplete() override;

    bool ready() const { return m_sidebar != nullptr; }
    bool showsLibrary() const;
    QString pageKind() const;
    QString pageKey() const;
    QString pageTitle() const;
    QString pageScope() const;
    QString pagePane() const;
    QString onboardingTitle() const;
    QString onboardingHint() const;
    SidebarModel *sidebar() const { return m_sidebar; }
    LibrarySwitcherModel *switcher() const { return m_switcher; }
    ImportSheetModel *importSheet() const { return m_importSheet; }
    ExportNoticeModel *notice() const { return m_notice; }
    RenderQueueModel *renderQueue() const { return m_renderQueue; }
    QuickPrompter *prompter() const { return m_prompter; }
    LibraryActions *actions() const { return m_actions; }
    VideoImporter *importer() const { return m_importer; }
    WindowRouter *router() const;
    void setRouter(WindowRouter *router);

    // Files dropped on the window: the media files among them go to the import sheet.
    Q_INVOKABLE void dropFiles(const QList<QUrl> &urls);
    // The import of a file named by a pelko: link: by link, reported in the import alert, and
    // not a second time while the same file is being imported.
    URLScheme::LinkImporter linkImporter() const;
    // The import of a file the program was opened with: as the local-files import, in the
    // mode the user chose last.
    URLScheme::LinkImporter fileImporter() const;
    // A report from the library page goes to the feedback center (its sheet); the sign-in
    // button's request goes to the built-in browser with the job of that id.
    Q_INVOKABLE void requestFeedback(const QString &source, const QStringList &lines);
    Q_INVOKABLE void requestSignIn(const QString &jobID, const QString &address);

signals:
    void readyChanged();
    void routerChanged();
    void showsLibraryChanged();
    void pageChanged();
    // The built-in browser should load this sign-in page.
    void browseRequested(const QUrl &url);
    void feedbackRequested(const QString &source, const QStringList &lines);

private:
    void resetScopeAfterLibrarySwitch();
    URLScheme::LinkImporter importerFor(std::function<VideoImportMode()> mode) const;
    void followLinkToBrowse();

    QObject *m_settingsObject = nullptr;
    QObject *m_navigationObject = nullptr;
    QObject *m_libraryObject = nullptr;
    QObject *m_pipelineObject = nullptr;
    QObject *m_toolsObject = nullptr;
    QObject *m_modelsObject = nullptr;
    QObject *m_browserObject = nullptr;
    QObject *m_usageObject = nullptr;
    QPointer<WindowRouter> m_router;

    AppSettings *m_settings = nullptr;
    AppNavigation *m_navigation = nullptr;
    LibraryService *m_library = nullptr;
    PipelineCoordinator *m_pipeline = nullptr;
    QuickPrompter *m_prompter = nullptr;
    LibraryActions *m_actions = nullptr;
    VideoImporter *m_importer = nullptr;
    SidebarModel *m_sidebar = nullptr;
    LibrarySwitcherModel *m_switcher = nullptr;
    ImportSheetModel *m_importSheet = nullptr;
    ExportNoticeModel *m_notice = nullptr;
    RenderQueueModel *m_renderQueue = nullptr;
};

} // namespace pelko
