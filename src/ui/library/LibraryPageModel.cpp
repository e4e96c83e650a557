/*
 * Connects the library page's view to the film wall and the services behind it. The services come
 * from the constructor or, for an object made in QML, from its properties once they are all set;
 * build() then creates the wall and routes its requests to the window's actions or router, or to
 * signals for the view. Two flags for the empty page are derived from the scope, the wall's row
 * count and whether a library is still being read. Links, files and deletions from the view are
 * passed on to the navigation, pipeline and library.
 */
#include "LibraryPageModel.h"

#include "LinkDelivery.h"
#include "LinkExtraction.h"
#include "WallLayout.h"
#include "FilePanels.h"
#include "LibraryActions.h"
#include "WindowRouter.h"
#include "library/LibraryError.h"
#include "library/LibraryService.h"
#include "pipeline/FailureReasons.h"
#include "pipeline/PipelineCoordinator.h"
#include "process/ToolManager.h"
#include "shell/AppNavigation.h"
#include "settings/AppSettings.h"
#include "shell/MediaFileFilter.h"
#include "speech/SpeechModelStore.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace pelko {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("Library", text); }

// Serves a page without window actions, and permanent deletions in general. The page is a QPointer
// since it may be closed while the files are moved; the deletion still runs to its end, only its
// messages are dropped.
Task<> deleteFilm(QPointer<LibraryPageModel> page, LibraryService &library, MediaItem::Ptr item, bool permanently)
{
    const QString id = item->id().toString(QUuid::WithoutBraces);
    const QString title = item->title();
    try {
        if (permanently)
            co_await library.deletePermanently(item);
        else
            co_await library.moveToTrash(item);
    } catch (const TrashUnavailable &) {
        // A missing Trash is no failure here: the view gets an offer carrying the film's id, and
        // an accepted offer can come back through confirmDelete with `permanently` set.
        if (page) {
            const QString message = item->isLinked()
                ? tr("这个位置没有回收站。影片文件夹（封面和字幕）会被立即删除，链接的原视频文件不受影响。")
                : tr("这个位置没有回收站。影片文件夹（视频、封面和字幕）会被立即删除，无法恢复。");
            emit page->permanentDeleteOffered(id, tr("要永久删除「%1」吗？").arg(title), message);
        }
    } catch (const std::exception &error) {
        if (page)
            emit page->alertRequested(tr("无法删除「%1」").arg(title), FailureReasons::errorText(error));
    }
}

} // namespace

LibraryPageModel::LibraryPageModel(QObject *parent) : QObject(parent) {}

LibraryPageModel::LibraryPageModel(WallServices services, LibraryScope scope, QObject *parent)
    : QObject(parent), m_services(services), m_scope(scope)
{
    build();
}

LibraryPageModel::~LibraryPageModel() = default;

// All or nothing: qobject_cast gives null for an unset property as well as for an object of
// another type, and one null is enough to return none.
std::optional<WallServices> LibraryPageModel::servicesFromProperties() const
{
    auto *library = qobject_cast<LibraryService *>(m_library);
    auto *pipeline = qobject_cast<PipelineCoordinator *>(m_pipeline);
    auto *settings = qobject_cast<AppSettings *>(m_settings);
    auto *tools = qobject_cast<ToolManager *>(m_tools);
    auto *models = qobject_cast<SpeechModelStore *>(m_models);
    auto *navigation = qobject_cast<AppNavigation *>(m_navigation);
    if (!library || !pipeline || !settings || !tools || !models || !navigation)
        return std::nullopt;
    return WallServices{*library, *pipeline, *settings, *tools, *models, *navigation};
}

// QML calls this after the initial properties are assigned; the constructor would be too early to
// read them.
void LibraryPageModel::componentComplete()
{
    if (!m_services) {
        if (const auto services = servicesFromProperties())
            m_services.emplace(*services);
    }
    if (!m_services) {
        qWarning("LibraryPageModel: the library, pipeline, settings, tools, models and navigation are all needed");
        return;
    }
    // Without services this is not reached, so m_wall stays null; the methods that use it test it
    // first.
    build();
}

// Needs m_services. The connections are made first, then the empty state is computed once and
// announced, so that views bound before this point read their values again.
void LibraryPageModel::build()
{
    m_wall = std::make_unique<FilmWallModel>(*m_services, m_scope);
    connect(m_wall.get(), &FilmWallModel::openRequested, this, [this](const QUuid &id) {
        emit playerRequested(id.toString(QUuid::WithoutBraces));
        if (auto *router = qobject_cast<WindowRouter *>(m_router))
            router->openPlayer(id);
    });
    // With the window's actions the questions and failures are the window's alerts; a page on
    // its own asks through its view.
    connect(m_wall.get(), &FilmWallModel::deleteRequested, this, [this](const QUuid &id) {
        auto *actions = qobject_cast<LibraryActions *>(m_actions);
        const MediaItem::Ptr item = m_services->library.item(id);
        // A film that has left the library since the request leads to nothing. Otherwise the
        // window's actions ask the question, or the view does when there are none.
        if (actions && item)
            actions->askToDeleteFilm(item);
        else if (item)
            emit deleteRequested(id.toString(QUuid::WithoutBraces));
    });
    connect(m_wall.get(), &FilmWallModel::actionFailed, this, [this](const QString &title, const QString &message) {
        if (auto *actions = qobject_cast<LibraryActions *>(m_actions))
            actions->showFailure(title, message);
        else
            emit alertRequested(title, message);
    });
    connect(m_wall.get(), &FilmWallModel::feedbackRequested, this, &LibraryPageModel::feedbackRequested);
    connect(m_wall.get(), &FilmWallModel::signInRequested, this, [this](const QUuid &job, const QString &address) {
        emit signInRequested(job.toString(QUuid::WithoutBraces), address);
    });
    connect(m_wall.get(), &FilmWallModel::relocateRequested, this, [this](const QUuid &id) {
        auto *actions = qobject_cast<LibraryActions *>(m_actions);
        // Relocating needs the window's actions for its file panel; without them the request is
        // dropped.
        if (const MediaItem::Ptr item = m_services->library.item(id); item && actions)
            actions->relocateOriginal(item); // it reports its own failures
    });
    connect(m_wall.get(), &FilmWallModel::countChanged, this, &LibraryPageModel::updateEmptyState);
    // Until an opened library's first reading ends, no film yet does not mean an empty library.
    LibraryService &library = m_services->library;
    // While reading with 0 films the page waits; with 5 films already there it does not.
    m_awaitingLoad = library.isReloading() && library.items().isEmpty();
    connect(&library, &LibraryService::rootURLChanged, this, [this] {
        // A newly opened library has to be read first, so waiting begins again; with no library
        // open there is nothing to wait for.
        m_awaitingLoad = m_services->library.isOpen();
        updateEmptyState();
    });
    connect(&library, &LibraryService::reloadFinished, this, [this] {
        // Cleared before the update, because both empty states are false while it is set.
        m_awaitingLoad = false;
        updateEmptyState();
    });
    m_emptyPrompt = showsEmptyPrompt();
    m_emptyScope = showsEmptyScopeText();
    emit wallChanged();
    emit emptyStateChanged();
}

// Compares with the last announced values, so that films coming and going in a wall that is not
// empty do not make the view evaluate its bindings again.
void LibraryPageModel::updateEmptyState()
{
    const bool prompt = showsEmptyPrompt();
    const bool scope = showsEmptyScopeText();
    if (prompt == m_emptyPrompt && scope == m_emptyScope)
        return;
    m_emptyPrompt = prompt;
    m_emptyScope = scope;
    emit emptyStateChanged();
}

QString LibraryPageModel::scopeName() const { return m_scope.source ? rawValue(*m_scope.source) : QString(); }

void LibraryPageModel::setScopeName(const QString &name)
{
    const LibraryScope scope = name.isEmpty() ? LibraryScope::all() : LibraryScope{parseRaw<MediaSource>(name)};
    if (scope == m_scope)
        return;
    m_scope = scope;
    // A scope set before build() has no wall to go to yet; it is kept in m_scope, which build()
    // hands to the new wall.
    if (m_wall)
        m_wall->setScope(scope);
    emit scopeChanged();
}

QString LibraryPageModel::windowTitle() const
{
    return m_scope.source ? MediaSources::displayName(*m_scope.source) : QCoreApplication::translate("App", "全部影片");
}

void LibraryPageModel::setLinkText(const QString &text)
{
    if (m_linkText == text)
        return;
    m_linkText = text;
    emit linkTextChanged();
}

bool LibraryPageModel::hasLink() const { return !LinkExtraction::parseLinks(m_linkText).isEmpty(); }

// Excludes showsEmptyScopeText by the scope test, so at most one of them is true; while a library
// is loading neither is.
bool LibraryPageModel::showsEmptyPrompt() const
{
    return m_wall && !m_awaitingLoad && m_scope.isAll() && m_wall->rowCount() == 0;
}

bool LibraryPageModel::showsEmptyScopeText() const
{
    return m_wall && !m_awaitingLoad && !m_scope.isAll() && m_wall->rowCount() == 0;
}

QVariantList LibraryPageModel::placeholderOpacities() const
{
    QVariantList opacities;
    if (showsEmptyPrompt()) {
        // Eight placeholders fade evenly, from 0.08 for the first down to 0.08 - 0.056 = 0.024 for
        // the last.
        for (int i = 0; i < 8; ++i)
            opacities << 0.08 - 0.008 * i;
    }
    return opacities;
}

QVariant LibraryPageModel::texts() const
{
    return QVariantMap{
        {"emptyTitle", tr("还没有影片")},
        {"emptyHint", tr("Ctrl+V 粘贴视频链接下载，或把本地视频拖进来")},
        {"emptyScope", tr("这里还没有影片")},
        {"linkPlaceholder", tr("粘贴视频链接，或把本地视频拖进来")},
        {"downloadTooltip", QCoreApplication::translate("Downloads", "下载")},
        {"localFiles", tr("本地文件")},
        {"localFilesTooltip", tr("导入本地视频（Ctrl+I），也可以直接把文件拖进来")},
        {"chooseFilesTitle", tr("导入本地视频")},
        // The same filter as Ctrl+I's panel.
        {"mediaNameFilter", FilePanels::mediaNameFilter()},
        {"trash", tr("移到回收站")},
        {"permanent", tr("永久删除")},
        {"cancel", tr("取消")},
        {"ok", tr("好")},
    };
}

QVariant LibraryPageModel::defaultLayout() const { return WallLayout::forWidth(960).toMap(); }

bool LibraryPageModel::handleLinkText(const QString &text)
{
    // Before the services are there, text is refused rather than lost: the false result keeps it
    // in the link field.
    return m_services && deliverLinkText(text, m_services->pipeline, m_services->navigation);
}

bool LibraryPageModel::submit()
{
    // The field is cleared only once the text was accepted, so a refused link stays there to be
    // corrected.
    if (!handleLinkText(m_linkText))
        return false;
    setLinkText(QString());
    return true;
}

bool LibraryPageModel::paste(const QString &text) { return handleLinkText(text); }

bool LibraryPageModel::pasteClipboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    return !text.isEmpty() && paste(text);
}

bool LibraryPageModel::importFiles(const QList<QUrl> &urls)
{
    // Unsupported files are dropped from a mixed selection; the call fails only when none is left.
    const QList<QUrl> media = supportedMediaURLs(urls);
    if (media.isEmpty() || !m_services)
        return false;
    m_services->navigation.requestImport(media);
    return true;
}

// Reuses the question of the window's actions, so both ways of asking show the same words. An
// unknown film gives an empty QVariant.
QVariant LibraryPageModel::deleteQuestion(const QString &filmID) const
{
    const MediaItem::Ptr item = m_services ? m_services->library.item(QUuid(filmID)) : nullptr;
    if (!item)
        return {};
    const PromptRequest question = LibraryActions::deleteQuestion(*item);
    return QVariantMap{{"title", question.message}, {"message", question.informative},
                       {"trash", question.buttons.value(0)}, {"permanent", question.buttons.value(1)}};
}

double LibraryPageModel::linkFieldWidth(double pageWidth, double reservedRight)
{
    // The field stays centred, so the wider margin applies to both sides. Width 1000 with 0
    // reserved leaves 920, capped to 720; width 600 with 100 reserved gives 600 - 2 * 112 = 376. A
    // very narrow page gives 0, never a negative width.
    const double side = std::max(40.0, reservedRight > 0 ? reservedRight + 12 : 0.0);
    return std::max(0.0, std::min(720.0, pageWidth - 2 * side));
}

void LibraryPageModel::confirmDelete(const QString &filmID, bool permanently)
{
    const MediaItem::Ptr item = m_services ? m_services->library.item(QUuid(filmID)) : nullptr;
    if (!item)
        return;
    // Stops the film's jobs before its folder is moved or removed, as askToDeleteFilm does.
    m_services->pipeline.cancelJobs(item->id());
    // A permanent choice bypasses the window's actions even when they exist, because their
    // deleteFilm begins with the Trash.
    if (auto *actions = qobject_cast<LibraryActions *>(m_actions); actions && !permanently)
        actions->deleteFilm(item); // asks itself where a volume has no Trash, reports its failures
    else
        deleteFilm(QPointer<LibraryPageModel>(this), m_services->library, item, permanently);
}

} // namespace pelko
