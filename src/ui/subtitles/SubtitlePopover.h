#pragma once

#include "RecognizePanelState.h"
#include "SubtitleSelectionChoice.h"
#include "TranslatePanelState.h"
#include "TrackStatusLine.h"
#include "TranslationEntries.h"
#include "player/PlayerModel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class AlertPresenter;
class AppNavigation;
class AppSettings;
class LibraryService;
class PipelineCoordinator;
class SpeechModelStore;

// The subtitle popover of one film, in the player's toolbar or the studio: its rows, entries
// and panels as plain values for the views, and the operations behind them. Every request
// becomes one job handed to the pipeline; nothing waits for it. Main thread only.
class SubtitlePopover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::PlayerModel *player READ player WRITE setPlayer NOTIFY servicesChanged)
    Q_PROPERTY(QObject *pipeline READ pipeline WRITE setPipeline NOTIFY servicesChanged)
    Q_PROPERTY(QObject *settings READ settings WRITE setSettings NOTIFY servicesChanged)
    Q_PROPERTY(QObject *models READ models WRITE setModels NOTIFY servicesChanged)
    Q_PROPERTY(QObject *library READ library WRITE setLibrary NOTIFY servicesChanged)
    Q_PROPERTY(QObject *navigation READ navigation WRITE setNavigation NOTIFY servicesChanged)
    Q_PROPERTY(QObject *alerts READ alerts WRITE setAlerts NOTIFY servicesChanged)
    Q_PROPERTY(Place place READ place WRITE setPlace NOTIFY contentChanged)
    Q_PROPERTY(QString expanded READ expanded NOTIFY expandedChanged)
    // The button.
    Q_PROPERTY(QString menuTitle READ menuTitle NOTIFY contentChanged)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY contentChanged)
    // The content, top to bottom.
    Q_PROPERTY(QVariant labels READ labelsValue CONSTANT)
    Q_PROPERTY(bool isPlayer READ isPlayer NOTIFY contentChanged)
    Q_PROPERTY(double popoverWidth READ popoverWidth NOTIFY contentChanged)
    Q_PROPERTY(bool offIsOn READ offIsOn NOTIFY contentChanged)
    Q_PROPERTY(bool showsOriginalGroup READ showsOriginalGroup NOTIFY contentChanged)
    Q_PROPERTY(bool showsRecognizeEntry READ showsRecognizeEntry NOTIFY contentChanged)
    Q_PROPERTY(QVariant originalRow READ originalRowValue NOTIFY contentChanged)
    Q_PROPERTY(bool showsTranslatedGroup READ showsTranslatedGroup NOTIFY contentChanged)
    Q_PROPERTY(QVariantList translationRows READ translationRows NOTIFY contentChanged)
    Q_PROPERTY(bool showsAddTranslation READ showsAddTranslation NOTIFY contentChanged)
    Q_PROPERTY(QVariantList addTranslationItems READ addTranslationItems NOTIFY contentChanged)
    Q_PROPERTY(bool showsSmartTranslationRow READ showsSmartTranslationRow NOTIFY contentChanged)
    Q_PROPERTY(bool smartTranslation READ smartTranslation WRITE setSmartTranslation NOTIFY contentChanged)
    Q_PROPERTY(int subtitleSize READ subtitleSize WRITE setSubtitleSize NOTIFY contentChanged)
    Q_PROPERTY(bool showsSpeakerRow READ showsSpeakerRow NOTIFY contentChanged)
    Q_PROPERTY(QString speakerCountText READ speakerCountText NOTIFY contentChanged)
    Q_PROPERTY(bool showsSpeakerNames READ showsSpeakerNames WRITE setShowsSpeakerNames NOTIFY contentChanged)
    // The open recognition or translation panel's fields (empty map: none).
    Q_PROPERTY(QVariant panel READ panelValue NOTIFY panelChanged)
public:
    enum class Place { Player, Studio };
    Q_ENUM(Place)

    explicit SubtitlePopover(QObject *parent = nullptr);
    ~SubtitlePopover() override;

    PlayerModel *player() const { return m_player; }
    void setPlayer(PlayerModel *player);
    QObject *pipeline() const;
    void setPipeline(QObject *pipeline);
    QObject *settings() const;
    void setSettings(QObject *settings);
    QObject *models() const;
    void setModels(QObject *models);
    QObject *library() const;
    void setLibrary(QObject *library);
    QObject *navigation() const;
    void setNavigation(QObject *navigation);
    QObject *alerts() const;
    void setAlerts(QObject *alerts);
    Place place() const { return m_place; }
    void setPlace(Place place);
    QString expanded() const { return m_expanded.value_or(QString()); }

    QString menuTitle() const { return m_menuTitle; }
    bool needsAttention() const { return m_needsAttention; }
    QVariantMap labels() const;
    QVariant labelsValue() const { return labels(); }
    bool isPlayer() const { return m_place == Place::Player; }
    double popoverWidth() const { return isPlayer() ? 300 : 284; }
    bool offIsOn() const;
    bool showsOriginalGroup() const { return m_showsOriginalGroup; }
    bool showsRecognizeEntry() const { return m_showsRecognizeEntry; }
    QVariantMap originalRow() const { return m_originalRow; }
    QVariant originalRowValue() const { return m_originalRow; }
    bool showsTranslatedGroup() const { return !m_translationRows.isEmpty() || !m_missing.isEmpty(); }
    QVariantList translationRows() const { return m_translationRows; }
    bool showsAddTranslation() const { return !m_missing.isEmpty(); }
    QVariantList addTranslationItems() const;
    bool showsSmartTranslationRow() const { return isPlayer() && !m_missing.isEmpty(); }
    bool smartTranslation() const;
    void setSmartTranslation(bool on);
    int subtitleSize() const;
    void setSubtitleSize(int size);
    bool showsSpeakerRow() const;
    QString speakerCountText() const;
    bool showsSpeakerNames() const;
    void setShowsSpeakerNames(bool on);
    QVariantMap panel() const { return m_panel; }
    QVariant panelValue() const { return m_panel; }

    // A fresh presentation: no panel open.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void toggleExpanded(const QString &key);
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void turnOff();
    // A click on a row: selects its track, and opens or closes a failure's card.
    Q_INVOKABLE void activateRow(const QString &token);
    Q_INVOKABLE void toggleBilingual();
    // The inline control of a row's status line (stop, retry, translate again, a blocker's fix).
    Q_INVOKABLE void performRowAction(const QString &token);
    Q_INVOKABLE void stopRow(const QString &token);
    Q_INVOKABLE void retryRow(const QString &token);
    Q_INVOKABLE void dismissRow(const QString &token);
    Q_INVOKABLE void revealRow(const QString &token);
    // Asks first for the original, which takes its recognised and translated tracks along.
    Q_INVOKABLE void deleteRow(const QString &token);
    Q_INVOKABLE void copyFailure(const QString &token) const;
    Q_INVOKABLE QStringList feedbackLines(const QString &token) const;
    // "反馈" on a failure's card: the report's source and masked lines, for the host.
    Q_INVOKABLE void requestFeedback(const QString &token);
    // "添加译文": with a provider's raw value from a submenu, else the active provider.
    Q_INVOKABLE void addTranslation(const QString &code, const QString &provider = {});
    // The open panel's fields; confirm starts its work.
    Q_INVOKABLE void setPanelValue(const QString &name, const QVariant &value);
    Q_INVOKABLE void confirmPanel();
    Q_INVOKABLE void showLineBreaksInfo();
    Q_INVOKABLE void showSmartTranslationInfo();

    // The film's works as the rows read them; for tests and hosts.
    QList<SubtitleWork> works() const;

signals:
    void servicesChanged();
    void contentChanged();
    void expandedChanged();
    void panelChanged();
    // The host closes the popover, opens a scene by its id.
    void closeRequested();
    void windowRequested(const QString &scene);
    // "transcribe_failed" or "translate_failed", and the lines the report carries.
    void feedbackRequested(const QString &source, const QStringList &lines);

private:
    struct Row {
        QString token;
        std::optional<SubtitleTrack> track;
        std::optional<QString> code;
        std::optional<SubtitleWork> work;
        bool isOriginal = false;
        SourceTrackStatus status;
    };

    MediaItem::Ptr item() const;
    AppSettings *appSettings() const;
    void watch();
    void watchJobs();
    void scheduleRefresh();
    void refresh();
    QVariantMap rowMap(const Row &row, const QList<SubtitleWork> &works) const;
    std::optional<Row> row(const QString &token) const;
    void submit(const QList<PipelineStep> &steps);
    void openPanel();
    void updatePanelTexts();
    TranslationDefaults translationDefaults() const;
    void startRecognition(const RecognizeChoices &choices);
    // Whether the panel's chosen speech model can run in this build.
    bool recognitionCanRun() const;

    QPointer<PlayerModel> m_player;
    QPointer<PipelineCoordinator> m_pipeline;
    QPointer<AppSettings> m_settings;
    QPointer<SpeechModelStore> m_models;
    QPointer<LibraryService> m_library;
    QPointer<AppNavigation> m_navigation;
    QPointer<AlertPresenter> m_alerts;
    Place m_place = Place::Player;
    std::optional<QString> m_expanded;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_jobConnections;
    bool m_refreshQueued = false;
    QTimer m_freshness;

    QList<Row> m_rows; // the original row first when shown, then the translation entries
    QList<SubtitleLanguage> m_missing;
    QString m_menuTitle;
    bool m_needsAttention = false;
    bool m_showsOriginalGroup = false;
    bool m_showsRecognizeEntry = false;
    QVariantMap m_originalRow;
    QVariantList m_translationRows;
    QVariantMap m_panel;
    RecognizeChoices m_recognize;
    bool m_retranslate = true;
    TranslateChoices m_translate;
    // A first recognition started here shows its track once it is saved, unless the user has
    // chosen a line meanwhile.
    bool m_showsNewOriginal = false;
};

} // namespace pelko
