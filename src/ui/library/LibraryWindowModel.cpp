/*
 * Builds the models behind the library window once QML has set the shared services, and wires them
 * to each other and to the feedback center. Which page shows is not stored here: kind, key, title,
 * scope and pane are each derived from the navigation's sidebar selection, and one signal renews
 * them all. Changes in the library, settings, pipeline and application state come in as signals
 * and are answered by moving the selection, reloading or signalling the view. Import functions for
 * links and opened files are handed out from here too.
 */
#include "LibraryWindowModel.h"

#include "ExportNoticeModel.h"
#include "RenderQueueModel.h"
#include "ImportSheetModel.h"
#include "LibraryActions.h"
#include "LibrarySwitcherModel.h"
#include "QuickPrompter.h"
#include "SidebarModel.h"
#include "VideoImporter.h"
#include "WindowRouter.h"
#include "browser/BrowserModel.h"
#include "library/LibraryService.h"
#include "model/MediaSource.h"
#include "pipeline/PipelineCoordinator.h"
#include "process/ToolManager.h"
#include "shell/AppNavigation.h"
#include "settings/AppSettings.h"
#include "shell/URLScheme.h"
#include "platform/UsageEvents.h"
#include "feedback/FeedbackCenter.h"
#include "shell/UsageRecorder.h"
#include "speech/SpeechModelStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>

namespace pelko {

namespace {
Q_LOGGING_CATEGORY(windowLog, "pelko.ui.librarywindow")

// The window's recorder; a window given none records nowhere.
UsageEvents &eventsOf(QObject *recorder)
{
    auto *typed = qobject_cast<UsageRecorder *>(recorder);
    return typed ? typed->events() : UsageEvents::none();
}
}

LibraryWindowModel::LibraryWindowModel(QObject *parent) : QObject(parent) {}

LibraryWindowModel::~LibraryWindowModel() = default;

void LibraryWindowModel::componentComplete()
{
    m_settings = qobject_cast<AppSettings *>(m_settingsObject);
    m_navigation = qobject_cast<AppNavigation *>(m_navigationObject);
    m_library = qobject_cast<LibraryService *>(m_libraryObject);
    m_pipeline = qobject_cast<PipelineCoordinator *>(m_pipelineObject);
    // The cast gives null both for an unset property and for an object of another type. In either
    // case nothing is built, ready stays false and the signals at the end are not sent. Tools,
    // models, browser and usage are not required here.
    if (!m_settings || !m_navigation || !m_library || !m_pipeline) {
        qCWarning(windowLog) << "the library window needs settings, navigation, library and pipeline";
        return;
    }
    // The order matters, as later parts take references to earlier ones: the prompter serves the
    // actions and the importer, the actions serve the switcher, and the importer serves the import
    // sheet. All have this object as parent, which deletes them.
    m_prompter = new QuickPrompter(this);
    m_actions = new LibraryActions(*m_library, *m_settings, *m_pipeline, *m_prompter, this);
    m_importer = new VideoImporter(*m_library, *m_prompter, this);
    m_sidebar = new SidebarModel(*m_navigation, *m_library, *m_pipeline, this);
    m_switcher = new LibrarySwitcherModel(*m_library, *m_settings, *m_actions, this);
    m_importSheet = new ImportSheetModel(*m_navigation, *m_settings, *m_library, *m_pipeline,
                                         qobject_cast<ToolManager *>(m_toolsObject),
                                         qobject_cast<SpeechModelStore *>(m_modelsObject),
                                         eventsOf(m_usageObject),
                                         *m_importer, this);
    // Hands on a router that was set before the import sheet existed; a later one arrives through
    // setRouter.
    m_importSheet->rail()->setRouter(m_router);
    m_notice = new ExportNoticeModel(*m_pipeline, {}, this);
    m_renderQueue = new RenderQueueModel(*m_pipeline, std::nullopt, this);
    m_renderQueue->setTools(qobject_cast<ToolManager *>(m_toolsObject));

    // Reports without a view of their own go to the center, whose sheet the window shows.
    FeedbackCenter &feedback = FeedbackCenter::shared();
    connect(m_prompter, &QuickPrompter::feedbackRequested, &feedback, &FeedbackCenter::postAlert);
    connect(m_sidebar, &SidebarModel::feedbackRequested, &feedback, &FeedbackCenter::postGeneral);
    connect(m_notice, &ExportNoticeModel::revealFailed, m_actions, &LibraryActions::showFailure);
    connect(m_notice, &ExportNoticeModel::failureArrived, this, [this] {
        if (m_router)
            m_router->openMain();
    });
    connect(m_renderQueue, &RenderQueueModel::revealFailed, m_actions, &LibraryActions::showFailure);
    connect(m_notice, &ExportNoticeModel::feedbackRequested, this, [this](const QStringList &lines) {
        // The report is posted before the notice is marked, because the pendingChanged handler
        // below takes the mark away whenever the center has nothing pending.
        FeedbackCenter::shared().postReport(m_notice->isFailure() ? QStringLiteral("export_failed")
                                                                  : QStringLiteral("export_done"), lines);
        // The notice stays while its report is open.
        m_notice->setFeedbackOpen(true);
    });
    connect(&feedback, &FeedbackCenter::pendingChanged, this, [this] {
        if (!FeedbackCenter::shared().hasPending())
            m_notice->setFeedbackOpen(false);
    });

    connect(m_library, &LibraryService::rootURLChanged, this, [this] {
        // The source filter is reset before the signal, so a view that reads the page in answer to
        // it finds the new selection.
        resetScopeAfterLibrarySwitch();
        emit showsLibraryChanged();
    });
    connect(m_settings, &AppSettings::hasCompletedOnboardingChanged, this, &LibraryWindowModel::showsLibraryChanged);
    connect(m_navigation, &AppNavigation::sidebarChanged, this, &LibraryWindowModel::pageChanged);
    connect(m_pipeline, &PipelineCoordinator::linkToBrowseChanged, this, &LibraryWindowModel::followLinkToBrowse);
    // Under a plain QCoreApplication the cast gives null and no rescan on activation is connected.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && m_library->isOpen())
                m_library->reload();
        });
    }
    // Sent last, when every part exists and is connected: bindings evaluated earlier saw null
    // parts and now read them again.
    emit readyChanged();
    emit showsLibraryChanged();
    emit pageChanged();
}

WindowRouter *LibraryWindowModel::router() const { return m_router; }

void LibraryWindowModel::setRouter(WindowRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    // QML may set the router before componentComplete has run. There is no import sheet then, so
    // the router is only kept.
    if (m_importSheet)
        m_importSheet->rail()->setRouter(router);
    emit routerChanged();
}

bool LibraryWindowModel::showsLibrary() const
{
    // The null checks matter because bindings can read this before the services are set, or when
    // setting them failed.
    return m_library && m_settings && m_library->isOpen() && m_settings->hasCompletedOnboarding();
}

QString LibraryWindowModel::pageKind() const
{
    if (!m_navigation)
        return QStringLiteral("library");
    // No selection counts as the library page, here and in the key and title.
    const SidebarItem item = m_navigation->sidebar().value_or(SidebarItem::library());
    if (item.isBrowser())
        return QStringLiteral("browser");
    if (item.isSettings())
        return QStringLiteral("settings");
    return QStringLiteral("library");
}

QString LibraryWindowModel::pageKey() const
{
    if (!m_navigation)
        return QStringLiteral("library:all");
    const SidebarItem item = m_navigation->sidebar().value_or(SidebarItem::library());
    if (item.isBrowser())
        return QStringLiteral("browser");
    // The pane is part of the key, so moving from one settings pane to another changes the key
    // while the kind stays "settings". In the same way "library:all" and "library:youtube" are
    // different pages of one kind.
    if (const auto pane = item.pane())
        return QStringLiteral("settings:") + rawValue(*pane);
    const LibraryScope scope = item.scope().value_or(LibraryScope::all());
    return QStringLiteral("library:") + (scope.source ? rawValue(*scope.source) : QStringLiteral("all"));
}

QString LibraryWindowModel::pageScope() const
{
    if (!m_navigation)
        return {};
    const SidebarItem item = m_navigation->sidebar().value_or(SidebarItem::library());
    const std::optional<LibraryScope> scope = item.scope();
    // Empty also on the browser and settings pages, so the scope alone does not tell which page is
    // shown.
    return scope && scope->source ? rawValue(*scope->source) : QString();
}

QString LibraryWindowModel::pagePane() const
{
    // The conditional yields a temporary optional, which the const reference keeps alive until the
    // function returns.
    const std::optional<SidebarItem> &item = m_navigation ? m_navigation->sidebar() : std::nullopt;
    const std::optional<SettingsPane> pane = item ? item->pane() : std::nullopt;
    return pane ? rawValue(*pane) : QString();
}

QString LibraryWindowModel::pageTitle() const
{
    if (!m_navigation)
        return {};
    const SidebarItem item = m_navigation->sidebar().value_or(SidebarItem::library());
    if (item.isBrowser())
        return QCoreApplication::translate("App", "浏览");
    if (item.isSettings())
        return QCoreApplication::translate("App", "设置");
    const LibraryScope scope = item.scope().value_or(LibraryScope::all());
    return scope.source ? MediaSources::displayName(*scope.source) : QCoreApplication::translate("App", "全部影片");
}

QString LibraryWindowModel::onboardingTitle() const
{
    return QCoreApplication::translate("App", "欢迎使用 Pelko");
}

QString LibraryWindowModel::onboardingHint() const
{
    return QCoreApplication::translate("App", "新建一个资料库，或者打开已有的资料库，就可以开始了。");
}

void LibraryWindowModel::requestFeedback(const QString &source, const QStringList &lines)
{
    // The center already has the report when the signal goes out, so a listener must not post it a
    // second time.
    FeedbackCenter::shared().postReport(source, lines);
    emit feedbackRequested(source, lines);
}

void LibraryWindowModel::requestSignIn(const QString &jobID, const QString &address)
{
    auto *browser = qobject_cast<BrowserModel *>(m_browserObject);
    const QUuid id(jobID);
    // Text that is not a valid UUID gives a null id and is dropped here. A well-formed id that
    // matches no job in the pipeline runs through the loop without effect.
    if (!browser || !m_pipeline || id.isNull())
        return;
    for (const PipelineCoordinator::JobPointer &job : m_pipeline->jobs()) {
        if (job->id() == id) {
            browser->signIn(job, address);
            return;
        }
    }
}

void LibraryWindowModel::resetScopeAfterLibrarySwitch()
{
    const std::optional<SidebarItem> item = m_navigation->sidebar();
    // Only a library page filtered to one source moves to all films; the browser, the settings and
    // an unfiltered library stay where they are.
    if (item && item->isLibrary() && !item->scope().value_or(LibraryScope::all()).isAll())
        m_navigation->setSidebar(SidebarItem::library());
}

void LibraryWindowModel::followLinkToBrowse()
{
    const std::optional<QUrl> link = m_pipeline->linkToBrowse();
    if (!link)
        return;
    // Clearing the link means it is followed once; if that runs this handler again, it finds no
    // link and returns above. `link` is a copy, so the address survives for the signal, which goes
    // out after the browser page has been selected.
    m_pipeline->setLinkToBrowse(std::nullopt);
    m_navigation->setSidebar(SidebarItem::browser());
    emit browseRequested(*link);
}

void LibraryWindowModel::dropFiles(const QList<QUrl> &urls)
{
    // Files dropped during onboarding, or with no library open, are ignored.
    if (m_navigation && showsLibrary())
        m_navigation->requestImport(urls);
}

URLScheme::LinkImporter LibraryWindowModel::linkImporter() const
{
    return importerFor([] { return VideoImportMode::Link; });
}

URLScheme::LinkImporter LibraryWindowModel::fileImporter() const
{
    // The mode is looked up when an import starts, not when this function is handed out, so a
    // later change of the setting counts. If the settings are gone by then, the file is copied.
    QPointer<AppSettings> settings(m_settings);
    return importerFor([settings] { return settings ? settings->importMode() : VideoImportMode::Copy; });
}

URLScheme::LinkImporter LibraryWindowModel::importerFor(std::function<VideoImportMode()> mode) const
{
    // The returned function may outlive the window's importer, so it holds a guarded pointer. With
    // no importer it gives a null film, as it does for a file already being imported.
    QPointer<VideoImporter> importer(m_importer);
    return [importer, mode](QUrl file) -> Task<MediaItem::Ptr> {
        if (!importer || importer->isImporting(file))
            co_return MediaItem::Ptr();
        // The captures belong to the lambda object, not to the coroutine's frame. They are last
        // read before the wait, so anything needed after it should first be copied to a local.
        const QList<MediaItem::Ptr> films = co_await importer->importVideoFiles({file}, mode());
        // An import that brings in nothing gives a null film, which a caller cannot tell from the
        // early exit above.
        co_return films.isEmpty() ? MediaItem::Ptr() : films.last();
    };
}

} // namespace pelko
