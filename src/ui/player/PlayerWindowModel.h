#pragma once

#include "HighlightScrubberModel.h"
#include "PlayerKeys.h"
#include "PlayerModel.h"
#include "SubtitleLayout.h"
#include "SubtitleWorkState.h"
#include "TranscriptListModel.h"
#include "online/OnlineOverlays.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pelko {

class AlertPresenter;
class AppSettings;
class LibraryActions;
class PipelineCoordinator;
class LibraryService;
class OnlineStream;
class UsageRecorder;

// The state of one player window: it finds the film, builds its player (and online stream),
// and computes every text, flag and measure the window's views show: subtitles, controls,
// chrome and theater mode, keys, the transcript and the film information. Main thread only.
class PlayerWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mediaID READ mediaID WRITE setMediaID NOTIFY filmChanged)
    Q_PROPERTY(QObject *library READ library WRITE setLibrary NOTIFY filmChanged)
    Q_PROPERTY(QObject *settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool useVideo MEMBER m_useVideo)
    Q_PROPERTY(QString title READ title NOTIFY filmChanged)
    Q_PROPERTY(bool hasFilm READ hasFilm NOTIFY filmChanged)
    Q_PROPERTY(pelko::PlayerModel *player READ player NOTIFY playerChanged)
    Q_PROPERTY(pelko::PlaybackEngine *engine READ engine NOTIFY playerChanged)
    Q_PROPERTY(pelko::TranscriptListModel *transcript READ transcript CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingChanged)
    // Chrome and theater.
    Q_PROPERTY(bool chromeVisible READ chromeVisible NOTIFY chromeChanged)
    Q_PROPERTY(bool isTheater READ isTheater NOTIFY theaterChanged)
    Q_PROPERTY(bool windowFullScreen READ windowFullScreen WRITE setWindowFullScreen NOTIFY theaterChanged)
    Q_PROPERTY(bool isScrubbing READ isScrubbing WRITE setScrubbing NOTIFY chromeChanged)
    Q_PROPERTY(int hideDelay READ hideDelay WRITE setHideDelay NOTIFY chromeChanged)
    Q_PROPERTY(bool showsTranscript READ showsTranscript WRITE setShowsTranscript NOTIFY showsTranscriptChanged)
    Q_PROPERTY(QString sidebarButtonText READ sidebarButtonText NOTIFY showsTranscriptChanged)
    // Stage measures.
    Q_PROPERTY(double band READ band NOTIFY theaterChanged)
    Q_PROPERTY(double gradientHeight READ gradientHeight NOTIFY theaterChanged)
    Q_PROPERTY(double bigPlaySize READ bigPlaySize NOTIFY theaterChanged)
    Q_PROPERTY(double bigPlayLift READ bigPlayLift NOTIFY theaterChanged)
    Q_PROPERTY(double controlsSpacing READ controlsSpacing NOTIFY theaterChanged)
    Q_PROPERTY(double controlsSideInset READ controlsSideInset NOTIFY theaterChanged)
    Q_PROPERTY(double controlsBottomInset READ controlsBottomInset NOTIFY theaterChanged)
    Q_PROPERTY(bool showsBigPlay READ showsBigPlay NOTIFY playingChanged)
    Q_PROPERTY(QString bigPlayLabel READ bigPlayLabel NOTIFY playingChanged)
    Q_PROPERTY(QString playPauseLabel READ playPauseLabel NOTIFY playingChanged)
    Q_PROPERTY(QString fullScreenLabel READ fullScreenLabel NOTIFY theaterChanged)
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
    Q_PROPERTY(QVariantList highlightSpans READ highlightSpans NOTIFY highlightsChanged)
    // The progress bar with the highlights: while a drag runs it shows the time under the pointer.
    Q_PROPERTY(pelko::HighlightScrubberModel *scrubber READ scrubber CONSTANT)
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
    // Transcript panel and film information.
    Q_PROPERTY(QString transcriptSummary READ transcriptSummary NOTIFY transcriptSummaryChanged)
    Q_PROPERTY(QString emptyTranscriptTitle READ emptyTranscriptTitle CONSTANT)
    Q_PROPERTY(QString emptyTranscriptHint READ emptyTranscriptHint CONSTANT)
    Q_PROPERTY(QString infoMetaLine READ infoMetaLine NOTIFY filmChanged)
    Q_PROPERTY(QVariantList infoFacts READ infoFacts NOTIFY filmChanged)
    // Deleting from the panel: the coordinator, the alert presenter and the library actions.
    Q_PROPERTY(QObject *pipeline READ pipeline WRITE setPipeline NOTIFY deletionServicesChanged)
    Q_PROPERTY(QObject *alerts READ alerts WRITE setAlerts NOTIFY deletionServicesChanged)
    Q_PROPERTY(QObject *actions READ actions WRITE setActions NOTIFY deletionServicesChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY deletionServicesChanged)
    // [{id, label}] in the film's track order; empty disables the submenu.
    Q_PROPERTY(QVariantList deleteTrackItems READ deleteTrackItems NOTIFY filmChanged)
    // The transcript tab while there is no transcript: subtitles being made, with their bar.
    Q_PROPERTY(bool generatingSubtitles READ generatingSubtitles NOTIFY subtitleWorkChanged)
    Q_PROPERTY(double generatingProgress READ generatingProgress NOTIFY subtitleWorkChanged)
    Q_PROPERTY(double generatingBarOpacity READ generatingBarOpacity NOTIFY subtitleWorkChanged)
    Q_PROPERTY(QString generatingTitle READ generatingTitle CONSTANT)
    Q_PROPERTY(QString generatingDetail READ generatingDetail CONSTANT)
    // The sidebar's tab, one setting for every player window ("transcript", "highlights", "style").
    Q_PROPERTY(QString sidebarTab READ sidebarTab WRITE setSidebarTab NOTIFY sidebarTabChanged)
    Q_PROPERTY(QStringList sidebarTabs READ sidebarTabs CONSTANT)
    Q_PROPERTY(QStringList sidebarTabTitles READ sidebarTabTitles CONSTANT)
    // The highlights tab: [{id, number, title, reason, times}] in stored order, lit while playing.
    Q_PROPERTY(QVariantList highlightRows READ highlightRows NOTIFY highlightsChanged)
    Q_PROPERTY(QStringList playingHighlightIds READ playingHighlightIds NOTIFY playingHighlightsChanged)
    Q_PROPERTY(QString highlightsNote READ highlightsNote NOTIFY highlightsChanged)
    Q_PROPERTY(bool showsHighlightsHint READ showsHighlightsHint NOTIFY highlightsChanged)
    Q_PROPERTY(QString highlightsTitle READ highlightsTitle CONSTANT)
    Q_PROPERTY(QString highlightsHint READ highlightsHint CONSTANT)
    Q_PROPERTY(QString highlightsFooter READ highlightsFooter CONSTANT)
    Q_PROPERTY(QString openStudioText READ openStudioText CONSTANT)
    Q_PROPERTY(QString highlightRowTip READ highlightRowTip CONSTANT)
    // The rest of the film panel's More menu.
    Q_PROPERTY(bool showsCopyIntoLibrary READ showsCopyIntoLibrary NOTIFY filmChanged)
    Q_PROPERTY(QString copyIntoLibraryText READ copyIntoLibraryText NOTIFY filmChanged)
    Q_PROPERTY(bool canCopyIntoLibrary READ canCopyIntoLibrary NOTIFY filmChanged)
    Q_PROPERTY(bool showsRelocate READ showsRelocate NOTIFY filmChanged)
    Q_PROPERTY(QString relocateText READ relocateText CONSTANT)
    Q_PROPERTY(bool canUseLibraryActions READ canUseLibraryActions NOTIFY deletionServicesChanged)
    Q_PROPERTY(QString regenerateTitle READ regenerateTitle CONSTANT)
    Q_PROPERTY(QString regenerateAutoText READ regenerateAutoText CONSTANT)
    Q_PROPERTY(QString regenerateSectionTitle READ regenerateSectionTitle CONSTANT)
    // [{code, label}]: the spoken languages besides automatic detection.
    Q_PROPERTY(QVariantList spokenLanguages READ spokenLanguages CONSTANT)
    Q_PROPERTY(bool canRegenerate READ canRegenerate NOTIFY regenerateChanged)
    // Usage events go to the program's recorder (a UsageRecorder); without one nowhere.
    Q_PROPERTY(QObject *usage READ usage WRITE setUsage NOTIFY usageChanged)
    // Watch or studio ("watch", "studio"), one setting for every player window.
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool isStudioActive READ isStudioActive NOTIFY modeChanged)
    // The switch between the modes stands in the toolbar only while the film plays.
    Q_PROPERTY(bool showsModeSwitch READ showsModeSwitch NOTIFY coverChanged)
    Q_PROPERTY(QStringList modeTitles READ modeTitles CONSTANT)
public:
    explicit PlayerWindowModel(QObject *parent = nullptr);
    ~PlayerWindowModel() override;

    QString mediaID() const { return m_mediaID; }
    void setMediaID(const QString &id);
    QObject *library() const;
    void setLibrary(QObject *library);
    QObject *settings() const;
    void setSettings(QObject *settings);

    QString title() const;
    bool hasFilm() const { return m_item != nullptr; }
    PlayerModel *player() const { return m_player.get(); }
    PlaybackEngine *engine() const { return m_player ? m_player->engine() : nullptr; }
    TranscriptListModel *transcript() const { return m_transcript; }
    bool isPlaying() const { return m_player && m_player->isPlaying(); }

    // When the window shows: waits for the library's check of linked files, builds the player
    // and records "film_opened".
    Q_INVOKABLE void open();
    // Builds the player; tearDown stops it and saves the position.
    Q_INVOKABLE void setUp();
    // The window is on screen: with the setting on, every player window starts in theater mode.
    Q_INVOKABLE void windowShown();
    Q_INVOKABLE void tearDown();

    bool chromeVisible() const { return m_chromeVisible; }
    bool isTheater() const { return m_isTheater; }
    bool isScrubbing() const { return m_isScrubbing; }
    bool windowFullScreen() const { return m_windowFullScreen; }
    // The window's own state; leaving full screen by other means also ends theater mode.
    void setWindowFullScreen(bool fullScreen);
    void setScrubbing(bool scrubbing);
    int hideDelay() const { return m_hideTimer.interval(); }
    void setHideDelay(int ms);
    bool showsTranscript() const;
    void setShowsTranscript(bool shows);
    QString sidebarButtonText() const;

    Q_INVOKABLE void showChrome();
    // Open menus and popovers hold the chrome up while they count above zero.
    Q_INVOKABLE void beginInteraction();
    Q_INVOKABLE void endInteraction();
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void toggleTheater();
    Q_INVOKABLE void enterTheater();
    Q_INVOKABLE void exitTheater();
    // The window left full screen by other means.
    Q_INVOKABLE void fullScreenEnded();
    Q_INVOKABLE bool handleKey(int key, const QString &text, int modifiers, bool autoRepeat);
    Q_INVOKABLE void seekFraction(double fraction);
    Q_INVOKABLE void chooseSpeed(int index);
    Q_INVOKABLE void setStageSize(double width, double height);
    Q_INVOKABLE void revealFilm() const;
    Q_INVOKABLE void openSource(const QUrl &url) const;

    double band() const { return m_isTheater ? 0 : 64; }
    double gradientHeight() const { return m_isTheater ? 280 : 140; }
    double bigPlaySize() const { return m_isTheater ? 72 : 56; }
    double bigPlayLift() const { return m_isTheater ? 40 : 16; }
    double controlsSpacing() const { return m_isTheater ? 14 : 10; }
    double controlsSideInset() const { return m_isTheater ? 32 : 16; }
    double controlsBottomInset() const { return m_isTheater ? 28 : 14; }
    bool showsBigPlay() const;
    QString bigPlayLabel() const;
    QString playPauseLabel() const;
    QString fullScreenLabel() const;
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
    QVariantList highlightSpans() const;
    HighlightScrubberModel *scrubber() const { return m_scrubber; }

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

    QString transcriptSummary() const;
    QString emptyTranscriptTitle() const;
    QString emptyTranscriptHint() const;
    QString infoMetaLine() const;
    QVariantList infoFacts() const;
    QObject *pipeline() const;
    void setPipeline(QObject *pipeline);
    QObject *alerts() const;
    void setAlerts(QObject *alerts);
    QObject *actions() const;
    void setActions(QObject *actions);
    bool canDelete() const;
    QVariantList deleteTrackItems() const;
    // Both ask first and run on by themselves.
    Q_INVOKABLE void deleteTrack(const QString &trackID);
    Q_INVOKABLE void deleteFilm();

    bool generatingSubtitles() const { return m_subtitleWork.generating; }
    double generatingProgress() const { return m_subtitleWork.progress; }
    double generatingBarOpacity() const { return m_subtitleWork.barOpacity; }
    static QString generatingTitle();
    static QString generatingDetail();

    QString sidebarTab() const;
    void setSidebarTab(const QString &tab);
    static QStringList sidebarTabs();
    static QStringList sidebarTabTitles();
    QVariantList highlightRows() const;
    QStringList playingHighlightIds() const { return m_playingHighlights; }
    QString highlightsNote() const;
    bool showsHighlightsHint() const;
    static QString highlightsTitle();
    static QString highlightsHint();
    static QString highlightsFooter();
    static QString openStudioText();
    static QString highlightRowTip();
    // Plays from the highlight's start.
    Q_INVOKABLE void playHighlight(const QString &id);
    Q_INVOKABLE void openStudio() { setMode(QStringLiteral("studio")); }

    bool showsCopyIntoLibrary() const;
    QString copyIntoLibraryText() const;
    bool canCopyIntoLibrary() const;
    bool showsRelocate() const;
    static QString relocateText();
    bool canUseLibraryActions() const;
    static QString regenerateTitle();
    static QString regenerateAutoText();
    static QString regenerateSectionTitle();
    static QVariantList spokenLanguages();
    // Not while any job of the film runs or waits, nor without a playable video.
    bool canRegenerate() const;
    // These run on by themselves; failures end in the library actions' alerts.
    Q_INVOKABLE void copyIntoLibrary();
    Q_INVOKABLE void relocateOriginal();
    Q_INVOKABLE void regenerateSubtitles(const QString &spokenLanguage);

    QObject *usage() const;
    void setUsage(QObject *usage);
    QString mode() const;
    // The user's switch: every open player window follows; only this one records "studio_opened".
    void setMode(const QString &mode);
    // The studio itself is not part of this window yet: studio mode shows the watch layout.
    bool isStudioActive() const { return false; }
    bool showsModeSwitch() const { return m_player != nullptr && !playbackFailed(); }
    static QStringList modeTitles();

    PlayerKeys::Context keyContext() const;

signals:
    void filmChanged();
    void settingsChanged();
    void playerChanged();
    void playingChanged();
    void chromeChanged();
    void theaterChanged();
    void showsTranscriptChanged();
    void timeChanged();
    void speedChanged();
    void cueChanged();
    void transcriptSummaryChanged();
    void onlineChanged();
    void highlightsChanged();
    void deletionServicesChanged();
    void usageChanged();
    void subtitleWorkChanged();
    void sidebarTabChanged();
    void playingHighlightsChanged();
    void regenerateChanged();
    void modeChanged();
    void coverChanged();
    // The view carries these out on its window.
    void fullScreenRequested(bool fullScreen);
    void closeRequested();
    // The window's key handling takes the keyboard focus again (after a mode change).
    void focusRequested();
    void cursorHidden(bool hidden);

private:
    void findFilm();
    void libraryChanged();
    void hideIfIdle();
    void relayoutCue();
    void applySpeedSetting();
    void refreshOnline();
    void setChromeVisible(bool visible);
    AppSettings *appSettings() const;
    void followMode();
    void watchJobs();
    void updateScrubber();
    void updatePlayingHighlights();
    // A relocated, relinked or copied film plays its new file: the player is built anew.
    void videoChanged();
    double shownTime() const;
    void refreshSubtitleWork();
    void playbackFailedWith(const QString &reason);
    void capture(const QString &event, const QVariantMap &properties) const;

    QString m_mediaID;
    QPointer<LibraryService> m_library;
    QPointer<QObject> m_settings;
    QPointer<PipelineCoordinator> m_pipeline;
    QPointer<AlertPresenter> m_alerts;
    QPointer<LibraryActions> m_actions;
    QPointer<UsageRecorder> m_usage;
    QList<QMetaObject::Connection> m_jobConnections;
    SubtitleWorkState::State m_subtitleWork;
    HighlightScrubberModel *m_scrubber = new HighlightScrubberModel(this);
    std::optional<double> m_scrubTime;
    QStringList m_playingHighlights;
    bool m_setUpAsked = false;
    bool m_shown = false;
    std::optional<QUrl> m_playerVideo; // what the player was built on
    QString m_playbackFailure;         // mpv's reason, while the player's file does not play
    MediaItem::Ptr m_item;
    std::unique_ptr<PlayerModel> m_player;
    std::unique_ptr<OnlineStream> m_stream;
    TranscriptListModel *m_transcript;
    bool m_useVideo = true;
    bool m_removed = false;
    bool m_chromeVisible = true;
    bool m_timeBehind = false; // the play head moved while the controls were hidden
    bool m_isTheater = false;
    bool m_enteredFullScreen = false;
    bool m_windowFullScreen = false;
    bool m_isScrubbing = false;
    int m_interactions = 0;
    QTimer m_hideTimer;
    double m_stageWidth = 0;
    double m_stageHeight = 0;
    SubtitleLayout::Block m_block;
    OnlineOverlays::Loading m_loading;
    OnlineOverlays::Notice m_notice;
    QString m_speakerPrefix;
    QColor m_speakerColor;
};

} // namespace pelko
