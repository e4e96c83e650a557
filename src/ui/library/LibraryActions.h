#pragma once

#include "LibraryPrompter.h"
#include "async/Task.h"
#include "model/MediaItem.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pelko {

class AppSettings;
class LibraryService;
class PipelineCoordinator;

// The operations that change what the library holds or which library is open. They keep no
// state, talk to the user through the prompter and leave the file work to the library. None
// throws: every failure ends in an alert. Main thread.
class LibraryActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the library window model")

public:
    using Revealer = std::function<bool(const QString &path)>;

    LibraryActions(LibraryService &library, AppSettings &settings, PipelineCoordinator &pipeline,
                   LibraryPrompter &prompter, QObject *parent = nullptr);

    // The file manager layer; tests record the calls instead.
    void setRevealer(Revealer revealer) { m_reveal = std::move(revealer); }

    // Moves the film's folder to the Trash; only where the volume has none, offers to delete
    // it for good.
    Task<> deleteFilm(MediaItem::Ptr item);
    // The wall's "删除…": asks whether to move the film to the Trash or delete it for good,
    // cancels its jobs, then does what was chosen.
    Task<> askToDeleteFilm(MediaItem::Ptr item);
    static PromptRequest deleteQuestion(const MediaItem &item);
    Task<bool> confirmPermanentDelete(MediaItem::Ptr item);
    Task<> showDeleteFailure(QString message, MediaItem::Ptr item);

    Task<> copyOriginalIntoLibrary(MediaItem::Ptr item);
    // Asks where the missing file of a linked film is now and relinks the film to it.
    Task<> relocateOriginal(MediaItem::Ptr item);
    // Probes the file first: a file that is no playable media leaves the film as it was.
    Task<> relinkOriginal(MediaItem::Ptr item, QString path);

    int unfinishedJobCount() const;
    Task<bool> confirmLibrarySwitch(int unfinishedJobs);
    // Asks before quitting while `unfinishedJobs` is above 0; 取消 is the default answer.
    Task<bool> confirmQuit(int unfinishedJobs);
    // Switches to the library folder; asks first while `unfinishedJobs` is above 0.
    Task<> openLibrary(QString folder, int unfinishedJobs);
    Task<> showOpenLibraryFailure(QString message);
    Task<> newLibraryPanel(int unfinishedJobs);
    Task<> openLibraryPanel(int unfinishedJobs);
    void revealInFileManager();

    // For the views: run on, nobody awaits them. Switches count the unfinished jobs now.
    Q_INVOKABLE void switchToLibrary(const QUrl &folder);
    Q_INVOKABLE void createLibrary();
    Q_INVOKABLE void chooseLibrary();
    Q_INVOKABLE void revealLibrary() { revealInFileManager(); }

    // The choice of the open-library panel: the picked folder when it is a library, else the
    // library that holds it, else the folder itself for the library to judge.
    static QString libraryFolderForChoice(const QString &picked);
    // "文件管理器" in place of the macOS file viewer.
    static QString revealTitle();

    // A failure alert with "好" and "反馈…".
    Task<> showFailure(QString message, QString informative);
    // `path` when it is a folder, else its nearest parent that is one ("" when none is).
    static QString nearestExistingFolder(const QString &path);

private:

    LibraryService &m_library;
    AppSettings &m_settings;
    PipelineCoordinator &m_pipeline;
    LibraryPrompter &m_prompter;
    Revealer m_reveal;
};

} // namespace pelko
