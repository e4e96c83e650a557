#pragma once

#include "PlateContent.h"
#include "WallServices.h"
#include "model/MediaItem.h"
#include "pipeline/PipelineJob.h"

#include <QMetaObject>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pelko {

// One card of the wall: a film of the library with its current job, or a job that has no
// film yet. Everything the card shows is in `face`, recomputed whenever the film, the job or
// a service it reads changes, and announced only when something really changed. The card's
// hover and renaming state stay in the view.
class FilmCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the wall")
    Q_PROPERTY(QVariantMap face READ face NOTIFY faceChanged)
    Q_PROPERTY(QString key READ key CONSTANT)
public:
    // Actions of the plates, the job controls and the context menu.
    enum class Command {
        Open, Rename, Pause, Resume, Cancel, Remove, Retry, SignIn, GrantAccess, PauseModelDownload,
        InstallSetup, OpenProviderSettings, RelocateOriginal, RevealOriginal, RevealFolder, Reveal,
        CopyIntoLibrary, DownloadVideo, StopExport, RequestDelete, StopVideoDownload, Feedback, UseDetectedTool,
        ResumeDownload,
    };
    Q_ENUM(Command)
    // What a key does to the card that has the wall's keyboard focus.
    enum class KeyAction { Ignored, OpensFilm, OpensMenu, AsksToDelete };
    Q_ENUM(KeyAction)

    FilmCard(WallServices services, MediaItem::Ptr item, std::shared_ptr<PipelineJob> job, QObject *parent = nullptr);
    ~FilmCard() override;

    QString key() const;
    const QVariantMap &face() const { return m_face; }
    const MediaItem::Ptr &item() const { return m_item; }
    const std::shared_ptr<PipelineJob> &job() const { return m_job; }
    void setJob(std::shared_ptr<PipelineJob> job);

    // A click: opens the film unless it is being renamed, importing, or still has no
    // playable video while its job works. Returns whether it asked to open.
    Q_INVOKABLE bool click(bool isRenaming = false);
    // Return or Enter opens the film as a click does, the Menu key or Shift+F10 asks for the
    // context menu, Delete asks to move the film to the 回收站.
    static KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers);
    // Runs the key's action on the card (the view opens the menu); Ignored when the key does
    // nothing here and goes on to the wall.
    Q_INVOKABLE pelko::FilmCard::KeyAction pressKey(int key, int modifiers, bool isRenaming = false);
    Q_INVOKABLE void run(pelko::FilmCard::Command command);
    // The plate's buttons by index of face.plate.buttons.
    Q_INVOKABLE void runPlateButton(int index);
    // The plate's feedback link: {source, lines} of the report about the job, as it is now.
    Q_INVOKABLE QVariantMap feedbackReport() const;
    // Sets the cookie browser of the sign-in plate's menu and retries the job.
    Q_INVOKABLE void chooseCookieBrowser(int browser);
    Q_INVOKABLE void rename(const QString &draft);

signals:
    void faceChanged();
    // "重命名" in the menu: the view turns the title into its edit field.
    void renameRequested();
    void openRequested(const QUuid &filmID);
    void deleteRequested(const QUuid &filmID);
    void relocateRequested(const QUuid &filmID);
    // A started action failed: the alert's title and the error's message.
    void actionFailed(const QString &title, const QString &message);
    // The plate's feedback link: the report about the job (source raw value and lines).
    void feedbackRequested(const QString &source, const QStringList &lines);
    // "在 Pelko 里登录": the built-in browser is to sign in for the job at the download's address.
    void signInRequested(const QUuid &jobID, const QString &address);

private:
    void watchItem();
    void watchJob();
    void watchServices();
    void watchExports();
    void refresh();
    // Shows the file in the file manager, or says why it cannot.
    void reveal(const QString &path);
    // The chosen copy of `tool` is gone: detection without it, and the waiting job goes on when
    // it found one.
    // Drops the custom path for the copy found without it; `failed`, a job that could not start the
    // gone copy, is retried with it.
    void useDetectedTool(ExternalTool tool, std::shared_ptr<PipelineJob> failed = nullptr);
    QVariantMap computeFace() const;
    // The one plate over the cover now: a fix plate, an online notice or the missing original.
    PlateContent currentPlate() const;
    std::shared_ptr<PipelineJob> activeExport() const;

    WallServices m_services;
    MediaItem::Ptr m_item;
    std::shared_ptr<PipelineJob> m_job;
    QList<QMetaObject::Connection> m_jobConnections;
    QList<QMetaObject::Connection> m_exportConnections;
    QVariantMap m_face;
    bool m_refreshQueued = false;
};

} // namespace pelko
