#pragma once

#include "SubtitleWorkState.h"
#include "SummaryFitting.h"
#include "TranscriptListModel.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class PlayerWindowModel;
class SpeechModelStore;
class TranscriptListModel;

// The transcript side of one player window: its lines, the summary over them, what the tab
// says while there are none (or while they are being made), whether the sidebar shows and
// which of its tabs. The sidebar's switch and tab are settings shared by every player window.
// Main thread only.
class PlayerTranscriptModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player window")
    Q_PROPERTY(pelko::TranscriptListModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString transcriptSummary READ transcriptSummary NOTIFY transcriptSummaryChanged)
    // The summary as the header shows it: fitted into `summaryWidth` in `summaryFont`, the
    // speaker count whole, the model's name shortened first.
    Q_PROPERTY(QString shownTranscriptSummary READ shownTranscriptSummary NOTIFY transcriptSummaryChanged)
    Q_PROPERTY(double summaryWidth READ summaryWidth WRITE setSummaryWidth NOTIFY transcriptSummaryChanged)
    Q_PROPERTY(QFont summaryFont READ summaryFont CONSTANT)
    Q_PROPERTY(QString emptyTranscriptTitle READ emptyTranscriptTitle CONSTANT)
    Q_PROPERTY(QString emptyTranscriptHint READ emptyTranscriptHint CONSTANT)
    // While there is no transcript: subtitles being made, with their bar.
    Q_PROPERTY(bool generatingSubtitles READ generatingSubtitles NOTIFY subtitleWorkChanged)
    Q_PROPERTY(double generatingProgress READ generatingProgress NOTIFY subtitleWorkChanged)
    Q_PROPERTY(double generatingBarOpacity READ generatingBarOpacity NOTIFY subtitleWorkChanged)
    Q_PROPERTY(QString generatingTitle READ generatingTitle NOTIFY subtitleWorkChanged)
    Q_PROPERTY(QString generatingDetail READ generatingDetail NOTIFY subtitleWorkChanged)
    // A wait for a component offers its download ("下载", else empty) and 取消.
    Q_PROPERTY(QString generatingOfferTitle READ generatingOfferTitle NOTIFY subtitleWorkChanged)
    Q_PROPERTY(QString generatingCancelTitle READ generatingCancelTitle CONSTANT)
    Q_PROPERTY(bool generatingIsWaiting READ generatingIsWaiting NOTIFY subtitleWorkChanged)
    // The speech models, whose download a job held for a model shows here.
    Q_PROPERTY(QObject *models READ models WRITE setModels NOTIFY subtitleWorkChanged)
    Q_PROPERTY(bool showsTranscript READ showsTranscript WRITE setShowsTranscript NOTIFY showsTranscriptChanged)
    Q_PROPERTY(QString sidebarButtonText READ sidebarButtonText NOTIFY showsTranscriptChanged)
    // "transcript", "highlights" or "style".
    Q_PROPERTY(QString sidebarTab READ sidebarTab WRITE setSidebarTab NOTIFY sidebarTabChanged)
    Q_PROPERTY(QStringList sidebarTabs READ sidebarTabs CONSTANT)
    Q_PROPERTY(QStringList sidebarTabTitles READ sidebarTabTitles CONSTANT)

public:
    explicit PlayerTranscriptModel(PlayerWindowModel &window);

    TranscriptListModel *lines() const { return m_lines; }
    QString transcriptSummary() const;
    QString shownTranscriptSummary() const;
    double summaryWidth() const { return m_summaryWidth; }
    void setSummaryWidth(double width);
    static QFont summaryFont();
    static QString emptyTranscriptTitle();
    static QString emptyTranscriptHint();
    bool generatingSubtitles() const { return m_subtitleWork.generating; }
    double generatingProgress() const { return m_subtitleWork.progress; }
    double generatingBarOpacity() const { return m_subtitleWork.barOpacity; }
    QString generatingTitle() const { return m_subtitleWork.title; }
    QString generatingDetail() const { return m_subtitleWork.detail; }
    QString generatingOfferTitle() const { return SubtitleWorkState::offerTitle(m_subtitleWork.offer); }
    static QString generatingCancelTitle() { return SubtitleWorkState::cancelTitle(); }
    bool generatingIsWaiting() const { return m_subtitleWork.generating && m_subtitleWork.title != SubtitleWorkState::title(); }
    // The waiting state's controls: install what the job waits for; stop the job.
    Q_INVOKABLE void acceptGeneratingOffer();
    Q_INVOKABLE void cancelGenerating();
    QObject *models() const;
    void setModels(QObject *models);

    bool showsTranscript() const;
    void setShowsTranscript(bool shows);
    QString sidebarButtonText() const;
    QString sidebarTab() const;
    void setSidebarTab(const QString &tab);
    static QStringList sidebarTabs();
    static QStringList sidebarTabTitles();

signals:
    void transcriptSummaryChanged();
    void subtitleWorkChanged();
    void showsTranscriptChanged();
    void sidebarTabChanged();

private:
    void refreshSubtitleWork();
    QList<SummaryFitting::Part> summaryParts() const;

    PlayerWindowModel &m_window;
    TranscriptListModel *m_lines;
    SubtitleWorkState::State m_subtitleWork;
    QPointer<SpeechModelStore> m_models;
    double m_summaryWidth = 0;
};

} // namespace pelko
