#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class HighlightScrubberModel;
class PlayerWindowModel;

// The film's highlights (its clip suggestions) in one player window: their spans on the
// progress bar and the scrubber that shows them, and the highlights tab with its rows, the
// ones playing now, its note and hint. Main thread only.
class PlayerHighlightsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player window")
    Q_MOC_INCLUDE("HighlightScrubberModel.h")
    // [{start, width, number}] as fractions of the film's length.
    Q_PROPERTY(QVariantList spans READ spans NOTIFY highlightsChanged)
    // The progress bar with the highlights: while a drag runs it shows the time under the pointer.
    Q_PROPERTY(pelko::HighlightScrubberModel *scrubber READ scrubber CONSTANT)
    // [{id, number, title, reason, start, times}] in stored order, lit while playing.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY highlightsChanged)
    Q_PROPERTY(QStringList playingIds READ playingIds NOTIFY playingChanged)
    Q_PROPERTY(QString note READ note NOTIFY highlightsChanged)
    Q_PROPERTY(bool showsHint READ showsHint NOTIFY highlightsChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)
    Q_PROPERTY(QString openStudioText READ openStudioText CONSTANT)
    Q_PROPERTY(QString rowTip READ rowTip CONSTANT)

public:
    explicit PlayerHighlightsModel(PlayerWindowModel &window);

    QVariantList spans() const;
    HighlightScrubberModel *scrubber() const { return m_scrubber; }
    QVariantList rows() const;
    QStringList playingIds() const { return m_playing; }
    QString note() const;
    bool showsHint() const;
    static QString title();
    static QString hint();
    static QString footer();
    static QString openStudioText();
    static QString rowTip();

    // Plays from the highlight's start.
    Q_INVOKABLE void play(const QString &id);
    Q_INVOKABLE void openStudio();

signals:
    void highlightsChanged();
    void playingChanged();

private:
    void updateScrubber();
    void updatePlaying();

    PlayerWindowModel &m_window;
    HighlightScrubberModel *m_scrubber;
    QStringList m_playing;
};

} // namespace pelko
