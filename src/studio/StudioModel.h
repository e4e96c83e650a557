#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "model/Clip.h"
#include "model/ClipSuggestion.h"
#include "model/MediaItem.h"
#include "settings/SettingsChoices.h"
#include "studio/AudioPeaks.h"
#include "studio/ClipSuggester.h"
#include "studio/StudioPlayback.h"
#include "translation/LLMEndpoint.h"

#include <QObject>
#include <QSizeF>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace pelko {

class ProviderRequestLimiter;
class UsageEvents;

// Where the studio's suggestion requests go: the program's limiter of LLM requests per provider
// and its connection (null: none shared, and the LLM client's own).
struct StudioServices {
    ProviderRequestLimiter *limiter = nullptr;
    QNetworkAccessManager *session = nullptr;
};

// The state of the studio of one film: marks, selected transcript lines, the selected clip and
// suggestion, the inspector tab, the film's frame rate, picture size and waveform, the clip
// suggestion request and the timeline's zoom. Clips and suggestions live on the film and are
// persisted through `onSave`. Main thread; properties notify only on a real change, `peaks`
// on every write. Destroying the model cancels its suggestion request and its waveform read,
// and neither touches it afterwards.
class StudioModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(InspectorTab inspectorTab READ inspectorTab WRITE setInspectorTab NOTIFY inspectorTabChanged)
    Q_PROPERTY(double frameRate READ frameRate NOTIFY frameRateChanged)
    Q_PROPERTY(bool showsSuggestionsOnTimeline READ showsSuggestionsOnTimeline WRITE setShowsSuggestionsOnTimeline
                   NOTIFY showsSuggestionsOnTimelineChanged)
    Q_PROPERTY(bool isSuggesting READ isSuggesting NOTIFY isSuggestingChanged)
    Q_PROPERTY(QString suggestionError READ suggestionError NOTIFY suggestionErrorChanged)
    Q_PROPERTY(QString suggestionNotice READ suggestionNotice NOTIFY suggestionNoticeChanged)
    Q_PROPERTY(bool foundNoSuggestions READ foundNoSuggestions NOTIFY foundNoSuggestionsChanged)
    Q_PROPERTY(double pixelsPerSecond READ pixelsPerSecond WRITE setPixelsPerSecond NOTIFY pixelsPerSecondChanged)

public:
    enum class InspectorTab { Clips, Style };
    Q_ENUM(InspectorTab)
    struct LineRange {
        qsizetype first = 0;
        qsizetype last = 0;
        friend bool operator==(const LineRange &, const LineRange &) = default;
    };

    StudioModel(MediaItem::Ptr item, StudioPlayback &player, std::function<void()> onSave, UsageEvents &usage,
                StudioServices services = {}, QObject *parent = nullptr);
    ~StudioModel() override;

    MediaItem &item() const { return *m_item; }
    // Persists the film's record, for edits made outside the model (a trim on the timeline).
    void save() { m_onSave(); }
    StudioPlayback &player() const { return m_player; }

    std::optional<double> inPoint() const { return m_inPoint; }
    std::optional<double> outPoint() const { return m_outPoint; }
    std::optional<LineRange> selectedLines() const { return m_selectedLines; }
    std::optional<qsizetype> anchorLine() const { return m_anchorLine; }
    std::optional<QUuid> selectedClipID() const { return m_selectedClipID; }
    std::optional<QUuid> selectedSuggestionID() const { return m_selectedSuggestionID; }
    InspectorTab inspectorTab() const { return m_inspectorTab; }
    double frameRate() const { return m_frameRate; }
    std::optional<QSizeF> videoSize() const { return m_videoSize; }
    const std::optional<AudioPeaks> &peaks() const { return m_peaks; }
    bool showsSuggestionsOnTimeline() const { return m_showsSuggestionsOnTimeline; }
    bool isSuggesting() const { return m_isSuggesting; }
    QString suggestionError() const { return m_suggestionError; }
    // What the user can do about the error, a whole sentence; told with suggestionErrorChanged.
    QString suggestionErrorAdvice() const { return m_suggestionErrorAdvice; }
    // Said while a request runs or after it when only the start of a long transcript was sent.
    QString suggestionNotice() const { return m_suggestionNotice; }
    // The transcript lines the running or last request sent: its first ones, as many as fit.
    // Set before `isSuggesting` turns true.
    qsizetype suggestionSentLines() const { return m_suggestionSentLines; }
    bool foundNoSuggestions() const { return m_foundNoSuggestions; }
    double pixelsPerSecond() const { return m_pixelsPerSecond; }

    void setSelectedLines(const std::optional<LineRange> &lines);
    void setSelectedClipID(const std::optional<QUuid> &id);
    void setSelectedSuggestionID(const std::optional<QUuid> &id);
    void setInspectorTab(InspectorTab tab);
    void setShowsSuggestionsOnTimeline(bool shows);
    void setPixelsPerSecond(double pixelsPerSecond);
    // How long one suggestion request may take before it fails with a message.
    void setSuggestionTimeLimit(std::chrono::milliseconds limit) { m_suggestionTimeLimit = limit; }

    // Derived values.
    std::optional<std::pair<double, double>> currentRange() const; // marks at least 0.5 s apart
    bool canMakeClip() const;
    double clipsDuration() const;
    std::optional<ClipSuggestion> selectedSuggestion() const;
    double suggestionsDuration() const;
    double fitPixelsPerSecond() const;
    double zoomFraction() const;

    // Marks and lines.
    Q_INVOKABLE void markIn();
    Q_INVOKABLE void markOut();
    void setRange(double a, double b);
    Q_INVOKABLE void clearSelection();
    void selectLine(qsizetype index, bool extend);

    // Clips.
    std::optional<Clip> makeClip();
    Q_INVOKABLE void makeClipOrAcceptSuggestion();
    void renameClip(const Clip &clip, const QString &title);
    void deleteClip(const QUuid &id);

    // Zoom.
    Q_INVOKABLE void setZoomFraction(double fraction);
    Q_INVOKABLE void zoom(double factor);
    QString timecode(double seconds) const;

    // Media facts and waveform, asynchronous; they change the model when they come back.
    void loadMediaFacts();
    void loadPeaks();

    // Suggestions. `concurrency` bounds the requests in flight to the endpoint's provider.
    void findSuggestions(const LLMEndpoint &endpoint, ClipAmount amount, int concurrency = 1);
    Q_INVOKABLE void stopSuggesting();
    void selectSuggestion(const ClipSuggestion &suggestion, bool seek);
    void acceptSuggestion(const ClipSuggestion &suggestion);
    Q_INVOKABLE void acceptAllSuggestions();
    void dismissSuggestion(const ClipSuggestion &suggestion);

signals:
    void inPointChanged();
    void outPointChanged();
    void selectedLinesChanged();
    void selectedClipIDChanged();
    void selectedSuggestionIDChanged();
    void inspectorTabChanged();
    void frameRateChanged();
    void videoSizeChanged();
    void peaksChanged();
    void showsSuggestionsOnTimelineChanged();
    void isSuggestingChanged();
    void suggestionErrorChanged();
    void suggestionNoticeChanged();
    void foundNoSuggestionsChanged();
    void pixelsPerSecondChanged();

private:
    void setInPoint(const std::optional<double> &value);
    void setOutPoint(const std::optional<double> &value);
    void setAnchorLine(const std::optional<qsizetype> &value) { m_anchorLine = value; }
    void setFrameRate(double value);
    void setVideoSize(const std::optional<QSizeF> &value);
    void setPeaks(std::optional<AudioPeaks> peaks);
    void setIsSuggesting(bool value);
    void setSuggestionError(const QString &value, const QString &advice);
    void setSuggestionNotice(const QString &value);
    void setFoundNoSuggestions(bool value);
    void selectLines(qsizetype first, qsizetype last);
    void appendClipsSorted(const QList<Clip> &clips);

    Task<> runMediaFacts(QString path, CancelToken token);
    Task<> runPeaks(QString path, CancelToken token);
    Task<> runSuggestions(LLMEndpoint endpoint, int concurrency, ClipSuggester::Prompt prompt, QList<ComposedCue> lines,
                          CancelToken token);
    void finishSuggestions(const QList<ClipSuggestion> &parsed);

    MediaItem::Ptr m_item;
    StudioPlayback &m_player;
    std::function<void()> m_onSave;
    UsageEvents &m_usage;
    StudioServices m_services;

    std::optional<double> m_inPoint;
    std::optional<double> m_outPoint;
    std::optional<LineRange> m_selectedLines;
    std::optional<QUuid> m_selectedClipID;
    InspectorTab m_inspectorTab = InspectorTab::Clips;
    double m_frameRate = 30;
    std::optional<QSizeF> m_videoSize;
    std::optional<qsizetype> m_anchorLine;
    std::optional<AudioPeaks> m_peaks;
    std::optional<QUuid> m_selectedSuggestionID;
    bool m_showsSuggestionsOnTimeline = true;
    bool m_isSuggesting = false;
    QString m_suggestionError;
    QString m_suggestionErrorAdvice;
    QString m_suggestionNotice;
    qsizetype m_suggestionSentLines = 0;
    bool m_foundNoSuggestions = false;
    double m_pixelsPerSecond = 16;
    std::chrono::milliseconds m_suggestionTimeLimit{std::chrono::minutes(5)};

    bool m_peaksRequested = false;
    CancelSource m_suggesting; // the running request's; replaced by the next one
    CancelSource m_media;      // the probe's and the waveform read's
};

} // namespace pelko
