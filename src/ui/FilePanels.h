#pragma once

#include "async/Task.h"
#include "platform/PortalFileChooser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QWindow;

namespace pelko {

class AlertPresenter;
struct Alert;

// The four standard file panels, awaited like alerts: `co_await panels.chooseMediaFiles()`.
// They are Qt Quick Dialogs, so the desktop's own dialog shows where the platform theme offers
// one (GTK, or the XDG desktop portal), else Qt's own dialog inside the window it belongs to.
// Qt's own dialog picks one file only: the media panel asks the desktop portal's file chooser
// first, where the session has a portal, and falls back to the dialog without one.
// None sets a title or button label of its own, except the media panel's "导入本地视频", the
// executable panel's "选择可执行文件", which starts in /usr/local/bin and lists hidden files, and
// the one-file panel, which takes its title, message, button and folder from its caller.
// A panel belongs to the window given, else to the window that has the focus when it is asked
// for; a question between two showings of one panel keeps that window.
// The answer counts only when the panel ends with its confirm button. Any other ending (取消,
// Escape, its window closed or gone) answers "cancelled", and the next panel can open. One panel
// at a time: a second request while one shows answers "cancelled" at once. Main thread only.
class FilePanels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the application")

public:
    explicit FilePanels(QQmlEngine &engine, QObject *parent = nullptr);
    ~FilePanels() override;

    // Why a folder may not take what the panel chooses (a Chinese sentence), or empty when it may.
    // A refused folder brings the panel back where it was, with the reason under its title.
    using FolderCheck = std::function<QString(const QString &folder)>;
    struct SavePlace {
        QString folder;    // where the panel opens; empty: the folder saved to last while it exists, else the videos folder
        FolderCheck check; // of the folder the file goes into
    };
    // `suffixes` are the allowed file-name extensions without the dot (e.g. {"mp4"}); none allows any.
    // A name that ends in none of them is answered with the first added.
    Task<std::optional<QUrl>> save(QString suggestedName, QStringList suffixes, QWindow *over = nullptr, SavePlace place = {});
    // The folder the panel shows when 打开 is pressed with no row chosen; a row chosen by hand,
    // when there is one. Rows are never chosen for the user.
    Task<std::optional<QUrl>> chooseFolder(std::optional<QUrl> startFolder = {}, QWindow *over = nullptr, FolderCheck check = {});
    Task<std::optional<QUrl>> chooseExecutable(QWindow *over = nullptr);
    // Several files of the movie, video and audio types; empty when cancelled.
    Task<QList<QUrl>> chooseMediaFiles(QWindow *over = nullptr);
    // One file, asked for in a panel with these texts that opens in `folder`.
    struct FileQuestion {
        QString title;
        QString message;
        QString acceptLabel;
        QString folder;          // empty: the videos folder
        QStringList nameFilters; // empty: the media types
    };
    Task<std::optional<QUrl>> chooseFile(FileQuestion question, QWindow *over = nullptr);

    // Asks before Qt's own save panel saves over a file that is there (the desktop's panels ask
    // themselves); without alerts, nothing is asked. `alerts` must outlive the panels.
    void setAlerts(AlertPresenter *alerts) { m_alerts = alerts; }

    // The dialog on screen (a FileDialog or FolderDialog object), for tests; null when none,
    // also while the portal's panel shows.
    QObject *currentDialog() const { return m_dialog; }
    bool showsPortalPanel() const { return m_portalShowing; }
    // The desktop portal asked first for media files; tests hand in one on a bus of their own.
    void setPortal(PortalFileChooser portal) { m_portal = std::move(portal); }

    // "视频和音频 (*.mp4 *.mkv …)": every extension the MIME database gives video and audio types.
    static QString mediaNameFilter();
    // "导入本地视频", as the library page's 本地文件 panel.
    static QString mediaPanelTitle();
    static QString mediaFilterName();
    static QStringList mediaPatterns();
    static QString executableFolder() { return QStringLiteral("/usr/local/bin"); }

private:
    enum class Kind { OpenFile, OpenFiles, SaveFile, Folder };
    struct Request {
        Kind kind;
        QString title;
        QStringList nameFilters;
        QUrl folder;
        QString suggestedName;
        bool showsHidden = false; // tools often live under dot folders (~/.local/bin)
        QString message;
        QString acceptLabel;
        QStringList suffixes; // of a saved file's name
    };
    // "「Talk.mp4」已存在。要替换它吗？": 替换, or 取消 (the default) to choose again.
    static Alert replaceQuestion(const QString &fileName);
    // The chosen locations, or none when the panel was cancelled or could not show.
    Task<std::optional<QList<QUrl>>> run(Request request, QWindow *over);
    // A chosen location that `check` refuses: the request shows again where the panel was, with
    // the reason. False when the location is taken.
    bool refuse(Request &request, const FolderCheck &check, const QString &folder) const;

    QQmlEngine &m_engine;
    QPointer<QObject> m_dialog;
    PortalFileChooser m_portal;
    bool m_portalShowing = false;
    QString m_lastSaveFolder;
    bool m_savePanelDrawn = false; // the last save panel was Qt's own, in the window
    QUrl m_endFolder;              // the folder the last panel showed when it ended
    AlertPresenter *m_alerts = nullptr; // outlives the panels
};

} // namespace pelko
