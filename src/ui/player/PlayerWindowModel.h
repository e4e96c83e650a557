#pragma once

#include "PlayerKeys.h"
#include "PlayerModel.h"
#include "SubtitleLayout.h"
#include "online/OnlineOverlays.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace pelko {

class AlertPresenter;
class AppNavigation;
class AppSettings;
class LibraryActions;
class PipelineCoordinator;
class LibraryService;
class OnlineStream;
class PlayerChrome;
class PlayerExportModel;
class PlayerFilmModel;
class PlayerHighlightsModel;
class PlayerTranscriptModel;
class StudioViewModel;
class UsageRecorder;

// The state of one player window: it finds the film, builds its player (and online stream),
// and computes what the stage shows: the picture or the cover, the subtitles, the transport,
// the online notices, the keys and the mode. The other concerns are rooms of their own, each a
// property: the chrome and theater mode, the film information and its actions, the transcript,
// the highlights and the export. Main thread only.
class PlayerWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("PlayerChrome.h")
    Q_MOC_INCLUDE("PlayerFilmModel.h")
    Q_MOC_INCLUDE("PlayerHighlightsModel.h")
    Q_MOC_INCLUDE("PlayerTranscriptModel.h")
    Q_MOC_INCLUDE("library/PlayerExportModel.h")
    Q_MOC_INCLUDE("studio/StudioViewModel.h")
    Q_PROPERTY(QString mediaID READ mediaID WRITE setMediaID NOTIFY filmChanged)
    Q_PROPERTY(QObject *library READ library WRITE setLibrary NOTIFY filmChanged)
    Q_PROPERTY(QObject *settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool useVideo MEMBER m_useVideo)
    Q_PROPERTY(QString title READ title NOTIFY filmChanged)
    Q_PROPERTY(bool hasFilm READ hasFilm NOTIFY filmChanged)
    Q_PROPERTY(pelko::PlayerModel *player READ player NOTIFY playerChanged)
    Q_PROPERTY(pelko::PlayerModel *subtitles READ subtitles NOTIFY playerChanged)
    Q_PROPERTY(pelko::PlaybackEngine *engine READ engine NOTIFY playerChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingChanged)
    // The rooms.
    Q_PROPERTY(pelko::PlayerChrome *chrome READ chrome CONSTANT)
    Q_PROPERTY(pelko::PlayerFilmModel *film READ film CONSTANT)
    Q_PROPERTY(pelko::PlayerTranscriptModel *transcript READ transcript CONSTANT)
    Q_PROPERTY(pelko::PlayerHighlightsModel *highlights READ highlights CONSTANT)
    Q_PROPERTY(pelko::PlayerExportModel *exports READ exports CONSTANT)
    // The film's studio, made with its player; null without one.
    Q_PROPERTY(pelko::StudioViewModel *studio READ studio NOTIFY playerChanged)
    // The stage.
    Q_PROPERTY(bool showsBigPlay READ showsBigPlay NOTIFY playingChanged)
    Q_PROPERTY(QString bigPlayLabel READ bigPlayLabel NOTIFY playingChanged)
    Q_PROPERTY(QString playPauseLabel READ playPauseLabel NOTIFY playingChanged)
    Q_PROPERTY(QString missingVideoTitle READ missingVideoTitle NOTIFY filmChanged)
    Q_PROPERTY(QString missingVideoPath READ missingVideoPath NOTIFY filmChanged)
    Q_PROPERTY(QString missingVideoNote READ missingVideoNote NOTIFY filmChanged)
    // The film's cover on the stage, where there is no picture: no player, or one that failed.
    Q_PROPERTY(bool showsCover READ showsCover NOTIFY coverChanged)
    Q_PROPERTY(bool coverDimmed READ coverDimmed NOTIFY coverChanged)
    Q_PROPERTY(QUrl coverURL READ coverURL NOTIFY coverChanged)
    Q_PROPERTY(QUrl coverRemoteURL READ coverRemoteURL NOTIFY coverChanged)
    Q_PROPERTY(bool coverIsAudio READ coverIsAudio NOTIFY coverChanged)
    // The player could not play the file: the stage shows the cover and the reason, no controls.
    Q_PROPERTY(bool playbackFailed READ playbackFailed NOTIFY coverChanged)
    // Transport.
    Q_PROPERTY(QString timeReadout READ timeReadout NOTIFY timeChanged)
    Q_PROPERTY(double progress READ progress NOTIFY timeChanged)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY speedChanged)
    Q_PROPERTY(bool speedIsNeutral READ speedIsNeutral NOTIFY speedChanged)
    Q_PROPERTY(QStringList speedLabels READ speedLabels CONSTANT)
    Q_PROPERTY(int speedIndex READ speedIndex NOTIFY speedChanged)
    // Subtitles, laid out for the stage size.
    Q_PROPERTY(QString cueFirst READ cueFirst NOTIFY cueChanged)
    Q_PROPERTY(QString cueFirstRich READ cueFirstRich NOTIFY cueChanged)
    Q_PROPERTY(QString cueSecond READ cueSecond NOTIFY cueChanged)
    Q_PROPERTY(QString cueSpeaker READ cueSpeaker NOTIFY cueChanged)
    Q_PROPERTY(QColor cueSpeakerColor READ cueSpeakerColor NOTIFY cueChanged)
    Q_PROPERTY(double cueFirstSize READ cueFirstSize NOTIFY cueChanged)
    Q_PROPERTY(double cueSecondSize READ cueSecondSize NOTIFY cueChanged)
    Q_PROPERTY(int cueFirstWeight READ cueFirstWeight NOTIFY cueChanged)
    Q_PROPERTY(int cueSecondWeight READ cueSecondWeight NOTIFY cueChanged)
    Q_PROPERTY(QColor cueFirstColor READ cueFirstColor NOTIFY cueChanged)
    Q_PROPERTY(QColor cueSecondColor READ cueSecondColor NOTIFY cueChanged)
    Q_PROPERTY(QString cueFirstFamily READ cueFirstFamily NOTIFY cueChanged)
    Q_PROPERTY(QString cueSecondFamily READ cueSecondFamily NOTIFY cueChanged)
    Q_PROPERTY(double cueSpacing READ cueSpacing NOTIFY cueChanged)
    Q_PROPERTY(double cueBottom READ cueBottom NOTIFY cueChanged)
    Q_PROPERTY(double cueMaxWidth READ cueMaxWidth NOTIFY cueChanged)
    Q_PROPERTY(bool cueBox READ cueBox NOTIFY cueChanged)
    // An online film: the loading card over the picture and the notice plate.
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY playerChanged)
    Q_PROPERTY(bool streamLive READ streamLive NOTIFY onlineChanged)
    Q_PROPERTY(bool onlineVeil READ onlineVeil NOTIFY onlineChanged)
    Q_PROPERTY(bool onlineCard READ onlineCard NOTIFY onlineChanged)
    Q_PROPERTY(bool onlineSpinner READ onlineSpinner NOTIFY onlineChanged)
    Q_PROPERTY(QString onlineCardTitle READ onlineCardTitle NOTIFY onlineChanged)
    Q_PROPERTY(QString onlineCardDetail READ onlineCardDetail NOTIFY onlineChanged)
    Q_PROPERTY(bool onlineNotice READ onlineNotice NOTIFY onlineChanged)
    Q_PROPERTY(QString onlineNoticeTitle READ onlineNoticeTitle NOTIFY onlineChanged)
    Q_PROPERTY(QString onlineNoticeDetail READ onlineNoticeDetail NOTIFY onlineChanged)
    Q_PROPERTY(bool onlineRetry READ onlineRetry NOTIFY onlineChanged)
    Q_PROPERTY(bool onlineRetryPrimary READ onlineRetryPrimary NOTIFY onlineChanged)
    // The window's services besides the library and the settings: the coordinator, the alert
    // presenter and the library actions; without them deleting is offered disabled.
    Q_PROPERTY(QObject *pipeline READ pipeline WRITE setPipeline NOTIFY servicesChanged)
    Q_PROPERTY(QObject *alerts READ alerts WRITE setAlerts NOTIFY servicesChanged)
    Q_PROPERTY(QObject *actions READ actions WRITE setActions NOTIFY servicesChanged)
    // The application's navigation (an AppNavigation): the studio's clip finder opens the
    // settings through it.
    Q_PROPERTY(QObject *navigation READ navigation WRITE setNavigation NOTIFY servicesChanged)
    // Usage events go to the program's recorder (a UsageRecorder); without one nowhere.
    Q_PROPERTY(QObject *usage READ usage WRITE setUsage NOTIFY usageChanged)
    // Watch or studio ("watch", "studio"), one setting for every player window.
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    // Studio mode shows the studio while there is one and the window is not in theater mode.
    Q_PROPERTY(bool isStudioActive READ isStudioActive NOTIFY studioActiveChanged)
    // The switch between the modes stands in the toolbar only while the film plays.
    Q_PROPERTY(bool showsModeSwitch READ showsModeSwitch NOTIFY coverChanged)
    Q_PROPERTY(QStringList modeTitles READ modeTitles CONSTANT)
public:
    explicit PlayerWindowModel(QObject *parent = nullptr);
    ~PlayerWindowModel() override;

    // The shared presentation settings show in every open player window at once.
    static const std::vector<PlayerWindowModel *> &openWindows();

    QString mediaID() const { return m_mediaID; }
    void setMediaID(const QString &id);
    QObject *library() const;
    void setLibrary(QObject *library);
    QObject *settings() const;
    void setSettings(QObject *settings);

    QString title() const;
    bool hasFilm() const { return m_item != nullptr; }
    const MediaItem::Ptr &item() const { return m_item; }
    PlayerModel *player() const { return m_player.get(); }
    // The subtitle state the menu and the transcript read: the player's, or, for a film whose
    // video file is gone, one over the same tracks that plays nothing.
    PlayerModel *subtitles() const { return m_player ? m_player.get() : m_stillSubtitles.get(); }
    PlaybackEngine *engine() const { return m_player ? m_player->engine() : nullptr; }
    bool isPlaying() const { return m_player && m_player->isPlaying(); }
    LibraryService *libraryService() const;
    AppSettings *appSettings() const;
    PipelineCoordinator *pipelineCoordinator() const;
    AlertPresenter *alertPresenter() const;
    LibraryActions *libraryActions() const;

    PlayerChrome *chrome() const { return m_chrome; }
    PlayerFilmModel *film() const { return m_film; }
    PlayerTranscriptModel *transcript() const { return m_transcript; }
    PlayerHighlightsModel *highlights() const { return m_highlights; }
    PlayerExportModel *exports() const { return m_exports; }
    StudioViewModel *studio() const { return m_studio.get(); }

    // When the window shows: waits for the library's check of linked files, builds the player
    // and records "film_opened".
    Q_INVOKABLE void open();
    // Builds the player; tearDown stops it and saves the position.
    Q_INVOKABLE void setUp();
    // The window is on screen: with the setting on, every player window starts in theater mode.
    Q_INVOKABLE void windowShown();
    Q_INVOKABLE void tearDown();

    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE bool handleKey(int key, const QString &text, int modifiers, bool autoRepeat);
    Q_INVOKABLE void seekFraction(double fraction);
    Q_INVOKABLE void chooseSpeed(int index);
    Q_INVOKABLE void setStageSize(double width, double height);

    bool showsBigPlay() const;
    QString bigPlayLabel() const;
    QString playPauseLabel() const;
    QString missingVideoTitle() const;
    // For a linked film: its old path with the home folder as "~", and what is kept.
    QString missingVideoPath() const;
    QString missingVideoNote() const;
    bool showsCover() const;
    bool coverDimmed() const;
    QUrl coverURL() const;
    QUrl coverRemoteURL() const;
    bool coverIsAudio() const;
    bool playbackFailed() const { return m_player && !m_playbackFailure.isEmpty(); }

    // The time the controls show: under the pointer while the progress bar is dragged.
    double shownTime() const;
    QString timeReadout() const;
    double progress() const;
    QString speedLabel() const;
    bool speedIsNeutral() const;
    QStringList speedLabels() const;
    int speedIndex() const;

    QString cueFirst() const { return m_block.first ? m_block.first->text : QString(); }
    // The first line as styled text: the speaker's name in its colour, then the line verbatim.
    QString cueFirstRich() const;
    QString cueSecond() const { return m_block.second ? m_block.second->text : QString(); }
    QString cueSpeaker() const { return m_speakerPrefix; }
    QColor cueSpeakerColor() const { return m_speakerColor; }
    double cueFirstSize() const { return m_block.first ? m_block.first->pointSize : 10; }
    double cueSecondSize() const { return m_block.second ? m_block.second->pointSize : 10; }
    int cueFirstWeight() const { return m_block.first ? int(m_block.first->weight) : 400; }
    int cueSecondWeight() const { return m_block.second ? int(m_block.second->weight) : 400; }
    QColor cueFirstColor() const { return m_block.first ? m_block.first->color : QColor(); }
    QColor cueSecondColor() const { return m_block.second ? m_block.second->color : QColor(); }
    QString cueFirstFamily() const { return m_block.first ? m_block.first->fontFamily : QString(); }
    QString cueSecondFamily() const { return m_block.second ? m_block.second->fontFamily : QString(); }
    double cueSpacing() const { return m_block.spacing; }
    double cueBottom() const { return m_block.bottomDistance; }
    double cueMaxWidth() const { return m_block.maxWidth; }
    bool cueBox() const { return m_block.boxBackground; }

    bool isOnline() const { return m_stream != nullptr; }
    bool streamLive() const;
    bool onlineVeil() const;
    bool onlineCard() const { return m_loading.kind == OnlineOverlays::Loading::Kind::Card; }
    bool onlineSpinner() const { return m_loading.kind == OnlineOverlays::Loading::Kind::Spinner; }
    QString onlineCardTitle() const { return m_loading.title; }
    QString onlineCardDetail() const { return m_loading.detail; }
    bool onlineNotice() const { return m_notice.kind != OnlineOverlays::Notice::Kind::Nothing; }
    QString onlineNoticeTitle() const { return m_notice.title; }
    QString onlineNoticeDetail() const { return m_notice.detail; }
    bool onlineRetry() const { return m_notice.quietRetry || m_notice.primaryRetry; }
    bool onlineRetryPrimary() const { return m_notice.primaryRetry; }
    Q_INVOKABLE void retryStream();

    QObject *pipeline() const;
    void setPipeline(QObject *pipeline);
    QObject *alerts() const;
    void setAlerts(QObject *alerts);
    QObject *actions() const;
    void setActions(QObject *actions);
    QObject *navigation() const;
    void setNavigation(QObject *navigation);

    QObject *usage() const;
    void setUsage(QObject *usage);
    QString mode() const;
    // The user's switch: every open player window follows; only this one records "studio_opened".
    void setMode(const QString &mode);
    bool isStudioActive() const;
    bool showsModeSwitch() const { return m_player != nullptr && !playbackFailed(); }
    static QStringList modeTitles();

    PlayerKeys::Context keyContext() const;

signals:
    void filmChanged();
    void settingsChanged();
    void playerChanged();
    void playingChanged();
    void timeChanged();
    // Every move of the play head, also while the controls are hidden.
    void playHeadMoved();
    void speedChanged();
    void cueChanged();
    void onlineChanged();
    void highlightsChanged();
    void servicesChanged();
    void jobsChanged();
    void usageChanged();
    void modeChanged();
    void studioActiveChanged();
    void coverChanged();
    // The view carries this out on its window.
    void closeRequested();
    // The window's key handling takes the keyboard focus again (after a mode change).
    void focusRequested();

private:
    void findFilm();
    void libraryChanged();
    void relayoutCue();
    void applySpeedSetting();
    void refreshOnline();
    void followMode();
    void watchJobs();
    // A relocated, relinked or copied film plays its new file: the player is built anew.
    void videoChanged();
    void playbackFailedWith(const QString &reason);
    void capture(const QString &event, const QVariantMap &properties) const;
    void makeStudio();
    void dropPlayer();

    QString m_mediaID;
    QPointer<LibraryService> m_library;
    QPointer<QObject> m_settings;
    QPointer<PipelineCoordinator> m_pipeline;
    QPointer<AlertPresenter> m_alerts;
    QPointer<LibraryActions> m_actions;
    QPointer<UsageRecorder> m_usage;
    QPointer<AppNavigation> m_navigation;
    QList<QMetaObject::Connection> m_jobConnections;
    std::optional<double> m_scrubTime;
    bool m_setUpAsked = false;
    bool m_shown = false;
    std::optional<QUrl> m_playerVideo; // what the player was built on
    QString m_playbackFailure;         // mpv's reason, while the player's file does not play
    MediaItem::Ptr m_item;
    std::unique_ptr<PlayerModel> m_player;
    std::unique_ptr<PlayerModel> m_stillSubtitles; // only while there is no player
    std::unique_ptr<OnlineStream> m_stream;
    std::unique_ptr<StudioViewModel> m_studio; // over m_player, gone before it
    PlayerChrome *m_chrome;
    PlayerFilmModel *m_film;
    PlayerTranscriptModel *m_transcript;
    PlayerHighlightsModel *m_highlights;
    PlayerExportModel *m_exports;
    bool m_useVideo = true;
    bool m_removed = false;
    bool m_timeBehind = false; // the play head moved while the controls were hidden
    double m_stageWidth = 0;
    double m_stageHeight = 0;
    SubtitleLayout::Block m_block;
    OnlineOverlays::Loading m_loading;
    OnlineOverlays::Notice m_notice;
    QString m_speakerPrefix;
    QColor m_speakerColor;
};

} // namespace pelko
