/*
 * Runs the user's commands on films and libraries as coroutines that ask and report through the
 * prompter, leave file work to the library service and turn caught errors into alerts. This object
 * or the library can be destroyed while a command is suspended, so commands that go on using them
 * afterwards hold QPointers and test them first. Commands that replace the open library take the
 * number of unfinished jobs; once the user has agreed, the panels pass 0 to openLibrary so that
 * the question is not asked twice. The view entry points start these tasks with the current count
 * and do not wait.
 */
#include "LibraryActions.h"

#include "SidebarState.h"
#include "library/LibraryError.h"
#include "library/LibraryService.h"
#include "library/MediaProbeTasks.h"
#include "pipeline/FailureReasons.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/AppDirectories.h"
#include "platform/FileIdentity.h"
#include "platform/FileReveal.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

namespace pelko {

namespace {

Q_LOGGING_CATEGORY(actionsLog, "pelko.ui.library")

QString libraryText(const char *text)
{
    return QCoreApplication::translate("Library", text);
}

// The slot is filled after the lookup, so the text with its "%@" stays the translation key:
// "影视库.%@" with "pelko" gives "影视库.pelko".
QString withValue(const char *text, const QString &value)
{
    return libraryText(text).replace(QLatin1String("%@"), value);
}

QString errorText(const std::exception &error)
{
    return FailureReasons::errorText(error);
}

// Only a regular file counts: isFile() is false when library.json is missing or is a directory.
bool holdsManifest(const QString &folder)
{
    return QFileInfo(folder + QStringLiteral("/library.json")).isFile();
}


} // namespace

// The default revealer is called with its namespace because the bare name would find the member
// function revealInFileManager, which takes no path.
LibraryActions::LibraryActions(LibraryService &library, AppSettings &settings, PipelineCoordinator &pipeline,
                               LibraryPrompter &prompter, QObject *parent)
    : QObject(parent), m_library(library), m_settings(settings), m_pipeline(pipeline), m_prompter(prompter),
      m_reveal([](const QString &path) { return pelko::revealInFileManager(path); })
{
}

QString LibraryActions::revealTitle()
{
    return libraryText("在文件管理器中显示");
}

// The strings are taken by value because they must outlive a suspension: revealInFileManager
// passes temporaries and does not wait for the alert.
Task<> LibraryActions::showFailure(QString message, QString informative)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Alert;
    request.message = std::move(message);
    request.informative = std::move(informative);
    request.buttons = {libraryText("好")};
    request.offersFeedback = true;
    co_await m_prompter.present(std::move(request));
}

// Works in two stages: a move to the Trash that ends the command when it succeeds, then, only
// after TrashUnavailable, a question and a permanent deletion. Any other error is reported at once
// and never leads to the offer to delete for good.
Task<> LibraryActions::deleteFilm(MediaItem::Ptr item)
{
    QPointer<LibraryService> library(&m_library);
    QPointer<LibraryActions> self(this);
    // The outcome is kept in variables because C++ does not allow co_await inside a catch handler;
    // the alerts and the question follow once the handlers are left.
    std::optional<QString> failure;
    bool trashMissing = false;
    try {
        co_await m_library.moveToTrash(item);
        co_return;
    } catch (const TrashUnavailable &error) {
        qCInfo(actionsLog) << "no Trash for" << item->folderPath() << error.underlying();
        trashMissing = true;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // The film's move may have taken long enough for the window or the library to close; then
    // nothing is left to report to.
    if (!self || !library)
        co_return;
    if (failure) {
        co_await showDeleteFailure(*failure, item);
        co_return;
    }
    // The order of the tests matters: the question is asked only when the Trash is missing, and
    // both pointers are tested after it because the user's answer can take any length of time.
    if (!trashMissing || !co_await confirmPermanentDelete(item) || !self || !library)
        co_return;
    try {
        co_await library->deletePermanently(item);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (failure && self)
        co_await showDeleteFailure(*failure, item);
}

// The button order is a contract: askToDeleteFilm reads 0 as Trash and 1 as permanent, and
// LibraryPageModel::deleteQuestion picks its two labels by the same positions. Change them
// together.
PromptRequest LibraryActions::deleteQuestion(const MediaItem &item)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Question;
    request.message = withValue("将「%@」移到回收站？", item.title());
    request.informative = item.isLinked()
        ? libraryText("影片文件夹（封面和字幕）会移到回收站，链接的原视频文件不受影响。永久删除则无法恢复。")
        : libraryText("影片文件夹（视频、封面和字幕）会移到回收站，需要时可从回收站放回资料库。永久删除则无法恢复。");
    request.buttons = {libraryText("移到回收站"), libraryText("永久删除"), libraryText("取消")};
    request.secondIsDestructive = true;
    return request;
}

Task<> LibraryActions::askToDeleteFilm(MediaItem::Ptr item)
{
    QPointer<LibraryActions> self(this);
    const PromptAnswer answer = co_await m_prompter.present(deleteQuestion(*item));
    // Button 2 is 取消; it and any other value leave the film and its jobs untouched.
    if (!self || (answer.button != 0 && answer.button != 1))
        co_return;
    // Jobs are cancelled only after a real choice, and before the folder goes, so that they do not
    // go on working on a film being deleted.
    m_pipeline.cancelJobs(item->id());
    if (answer.button == 0) {
        co_await deleteFilm(item);
        co_return;
    }
    // The permanent choice was already made in the first question, so it goes straight to the
    // deletion without confirmPermanentDelete.
    std::optional<QString> failure;
    try {
        co_await m_library.deletePermanently(item);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (failure && self)
        co_await showDeleteFailure(*failure, item);
}

Task<bool> LibraryActions::confirmPermanentDelete(MediaItem::Ptr item)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Question;
    request.style = PromptRequest::Style::Critical;
    request.message = withValue("要永久删除「%@」吗？", item->title());
    request.informative = item->isLinked()
        ? libraryText("资料库所在的磁盘没有回收站（网络磁盘通常如此），影片文件夹（封面和字幕）会被永久删除，无法恢复。链接的原视频文件不受影响。")
        : libraryText("资料库所在的磁盘没有回收站（网络磁盘通常如此），影片文件夹（视频、封面和字幕）会被永久删除，无法恢复。");
    request.buttons = {libraryText("永久删除"), libraryText("取消")};
    request.firstIsDestructive = true;
    const PromptAnswer answer = co_await m_prompter.present(std::move(request));
    // Only the first button agrees; every other answer counts as a refusal.
    co_return answer.button == 0;
}

Task<> LibraryActions::showDeleteFailure(QString message, MediaItem::Ptr item)
{
    co_await showFailure(withValue("无法删除「%@」", item->title()), message);
}

Task<> LibraryActions::copyOriginalIntoLibrary(MediaItem::Ptr item)
{
    QPointer<LibraryActions> self(this);
    std::optional<QString> failure;
    try {
        co_await m_library.copyIntoLibrary(item);
    } catch (const CancelledError &) {
        // A cancellation passes on to the awaiting caller and shows no alert, which is why its
        // handler stands before the general one.
        throw;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (failure && self)
        co_await showFailure(withValue("无法拷贝「%@」", item->title()), *failure);
}

// Climbs one parent at a time: with only "/media" present, "/media/usb/films" becomes
// "/media/usb", then "/media". At a root the parent equals the folder itself, which ends the loop
// with an empty result.
QString LibraryActions::nearestExistingFolder(const QString &path)
{
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return {};
        folder = parent;
    }
    return folder;
}

Task<> LibraryActions::relocateOriginal(MediaItem::Ptr item)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::OpenFile;
    request.title = libraryText("重新定位原文件");
    request.message = withValue("「%@」的原视频文件找不到了，请选择它现在的位置。", item->title());
    request.prompt = libraryText("选择");
    request.nameFilters = {libraryText("视频和音频") +
                           QStringLiteral(" (*.mp4 *.m4v *.mov *.mkv *.webm *.avi *.flv *.ts *.mts *.m2ts *.mpg *.mpeg "
                                          "*.wmv *.3gp *.ogv *.mp3 *.m4a *.aac *.wav *.flac *.ogg *.opus)")};
    // The panel opens as near as possible to the old place, even when the film's folder was moved
    // or its disk is not mounted.
    if (item->linkedVideoPath())
        request.startFolder = nearestExistingFolder(QFileInfo(*item->linkedVideoPath()).absolutePath());
    QPointer<LibraryActions> self(this);
    const PromptAnswer answer = co_await m_prompter.present(std::move(request));
    if (self && answer.path)
        co_await relinkOriginal(item, *answer.path);
}

// Checks first and changes the film last: identity, then probe, then the three link fields
// together, then the new cover and the save. An early return therefore leaves the old link in
// place.
Task<> LibraryActions::relinkOriginal(MediaItem::Ptr item, QString path)
{
    QPointer<LibraryActions> self(this);
    QPointer<LibraryService> library(&m_library);
    const QString standardized = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString fileName = QFileInfo(path).fileName();
    // The identity does double duty: without one the file cannot be reached, and with one it
    // becomes the bookmark stored beside the path.
    const std::optional<FileIdentity> identity = FileIdentity::of(standardized);
    if (!identity) {
        co_await showFailure(withValue("无法链接到「%@」", fileName), libraryText("找不到这个文件，或者没有读取它的权限。"));
        co_return;
    }
    // A file that is no media (or not this kind of file at all) is refused before the film
    // forgets its old link.
    const MediaProbe::Result probed = co_await MediaProbe::duration(standardized);
    if (!self || !library)
        co_return;
    // Either sign of media is enough: a sound file has a duration but no picture size, and a
    // picture size alone also passes.
    if (probed.duration <= 0 && !probed.pictureSize) {
        co_await showFailure(withValue("无法链接到「%@」", fileName), libraryText("这个文件无法读取为视频或音频。"));
        co_return;
    }
    item->setLinkedVideoPath(standardized);
    item->setLinkedVideoBookmark(identity->toBookmark());
    item->setIsLinkBroken(false);
    co_await library->probeAndCover(item, standardized);
    // Tested again because probing and covering suspend once more; the film is saved only while
    // its library still exists.
    if (library)
        library->save(item);
}

// The namespace is needed: the member's own name hides the free function that does the counting.
int LibraryActions::unfinishedJobCount() const
{
    return pelko::unfinishedJobCount(m_pipeline.jobs());
}

Task<bool> LibraryActions::confirmLibrarySwitch(int unfinishedJobs)
{
    // With 0 jobs there is nothing to lose, so the answer is yes without a prompt; the panels rely
    // on this when they pass 0.
    if (unfinishedJobs < 1)
        co_return true;
    PromptRequest request;
    request.kind = PromptRequest::Kind::Question;
    request.message = libraryText("切换资料库？");
    request.informative = libraryText("有 %lld 个任务正在进行，切换资料库会停止它们。")
                              .replace(QLatin1String("%lld"), QString::number(unfinishedJobs));
    request.buttons = {libraryText("切换"), libraryText("取消")};
    const PromptAnswer answer = co_await m_prompter.present(std::move(request));
    co_return answer.button == 0;
}

// Follows confirmLibrarySwitch, but marks the first button as destructive and makes the last one
// the default, so a hasty Return does not stop the jobs.
Task<bool> LibraryActions::confirmQuit(int unfinishedJobs)
{
    if (unfinishedJobs < 1)
        co_return true;
    PromptRequest request;
    request.kind = PromptRequest::Kind::Question;
    request.message = libraryText("退出 Pelko？");
    request.informative = libraryText("有 %lld 个任务正在进行，退出会停止它们。")
                              .replace(QLatin1String("%lld"), QString::number(unfinishedJobs));
    request.buttons = {libraryText("退出"), libraryText("取消")};
    request.firstIsDestructive = true;
    request.lastIsDefault = true;
    const PromptAnswer answer = co_await m_prompter.present(std::move(request));
    co_return answer.button == 0;
}

Task<> LibraryActions::openLibrary(QString folder, int unfinishedJobs)
{
    QPointer<LibraryActions> self(this);
    // Choosing the library that is already open ends here, before any question about jobs. The
    // path is made absolute and cleaned first, so "/v/x/../A.pelko" matches "/v/A.pelko".
    if (QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())) == m_library.rootURL())
        co_return;
    if (!co_await confirmLibrarySwitch(unfinishedJobs) || !self)
        co_return;
    std::optional<QString> failure;
    try {
        m_library.open(folder);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (failure) {
        co_await showOpenLibraryFailure(*failure);
        co_return;
    }
    // Reached only after open() returned without an error, so a folder that failed to open is not
    // noted in the settings.
    m_settings.noteLibraryOpened(m_library.isOpen() ? m_library.rootURL() : QUrl::fromLocalFile(folder));
}

Task<> LibraryActions::showOpenLibraryFailure(QString message)
{
    co_await showFailure(libraryText("无法打开资料库"), message);
}

Task<> LibraryActions::newLibraryPanel(int unfinishedJobs)
{
    QPointer<LibraryActions> self(this);
    // Asked before the panel, so that nobody picks a place and creates a folder only to refuse the
    // switch afterwards.
    if (!co_await confirmLibrarySwitch(unfinishedJobs) || !self)
        co_return;
    PromptRequest request;
    request.kind = PromptRequest::Kind::SaveFile;
    request.title = libraryText("新建资料库");
    request.message = libraryText("资料库是一个 .pelko 文件夹，影片、封面和字幕都以普通文件保存在里面。");
    request.prompt = libraryText("创建");
    request.proposedName = withValue("影视库.%@", QStringLiteral("pelko"));
    request.startFolder = AppDirectories::proposedVideosFolder();
    const PromptAnswer answer = co_await m_prompter.present(std::move(request));
    if (!self || !answer.path)
        co_return;
    std::optional<QString> failure;
    QString created;
    try {
        created = LibraryService::create(*answer.path);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (failure) {
        co_await showOpenLibraryFailure(*failure);
        co_return;
    }
    // Opens the path that create() returned rather than the one picked; 0 because the user has
    // already agreed to the switch.
    co_await openLibrary(created, 0);
}

// With "/v/A.pelko/library.json" present, picking "/v/A.pelko" or a direct subfolder of it gives
// "/v/A.pelko". Only one level up is tried; anything deeper comes back as picked.
QString LibraryActions::libraryFolderForChoice(const QString &picked)
{
    if (holdsManifest(picked))
        return picked;
    const QString parent = QFileInfo(picked).absolutePath();
    if (holdsManifest(parent))
        return parent;
    return picked;
}

Task<> LibraryActions::openLibraryPanel(int unfinishedJobs)
{
    QPointer<LibraryActions> self(this);
    if (!co_await confirmLibrarySwitch(unfinishedJobs) || !self)
        co_return;
    PromptRequest request;
    request.kind = PromptRequest::Kind::OpenFolder;
    request.title = libraryText("打开资料库");
    request.message = libraryText("选择一个 .pelko 资料库");
    request.prompt = libraryText("打开");
    // Starts in the folder that contains the open library, where its neighbours are likely to be.
    request.startFolder = m_library.isOpen() ? QFileInfo(m_library.rootPath()).absolutePath() : AppDirectories::proposedVideosFolder();
    const PromptAnswer answer = co_await m_prompter.present(std::move(request));
    if (!self || !answer.path)
        co_return;
    co_await openLibrary(libraryFolderForChoice(*answer.path), 0);
}

void LibraryActions::revealInFileManager()
{
    // Does nothing without an open library; the alert appears only when the revealer returns
    // false.
    if (m_library.isOpen() && !m_reveal(m_library.rootPath()))
        showFailure(revealFailureTitle(), revealFailureMessage(m_library.rootPath()));
}

void LibraryActions::switchToLibrary(const QUrl &folder)
{
    // An unopened or remote address has no local path, so callers pass file URLs.
    openLibrary(folder.toLocalFile(), unfinishedJobCount());
}

void LibraryActions::createLibrary()
{
    newLibraryPanel(unfinishedJobCount());
}

void LibraryActions::chooseLibrary()
{
    openLibraryPanel(unfinishedJobCount());
}

} // namespace pelko
