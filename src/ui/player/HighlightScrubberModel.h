#pragma once

#include "HighlightScrubber.h"

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pelko {

// The progress bar with the film's highlights, for its view: the spans laid out for the bar's
// width, which are current and hovered, the playhead, the preview card, and the pointer's
// gestures turned into scrubs and seeks. The window model feeds the time, length, highlights
// and video; the view sets the width and reports the pointer. Main thread only.
class HighlightScrubberModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player window")
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
    // [{id, x, barWidth, label, labelIsTitle, labelMaxWidth}] in drawing order; changes only
    // with the highlights, the length or the width.
    Q_PROPERTY(QVariantList spans READ spans NOTIFY layoutChanged)
    Q_PROPERTY(QStringList currentIds READ currentIds NOTIFY currentChanged)
    Q_PROPERTY(QString hoveredId READ hoveredId NOTIFY hoveredChanged)
    Q_PROPERTY(double playedWidth READ playedWidth NOTIFY timeChanged)
    Q_PROPERTY(double knobX READ knobX NOTIFY timeChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(double sliderTo READ sliderTo NOTIFY layoutChanged)
    // The card over a hovered span, hidden while a drag runs.
    Q_PROPERTY(bool previewVisible READ previewVisible NOTIFY previewChanged)
    Q_PROPERTY(double previewX READ previewX NOTIFY previewChanged)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
    Q_PROPERTY(QString previewReason READ previewReason NOTIFY previewChanged)
    Q_PROPERTY(QString previewRange READ previewRange NOTIFY previewChanged)
    Q_PROPERTY(QString previewLength READ previewLength NOTIFY previewChanged)
    Q_PROPERTY(int previewNumber READ previewNumber NOTIFY previewChanged)
    Q_PROPERTY(double previewTime READ previewTime NOTIFY previewChanged)
    // The film's video file for the card's picture; empty for audio or no file (no picture).
    Q_PROPERTY(QString videoPath READ videoPath NOTIFY previewChanged)

public:
    explicit HighlightScrubberModel(QObject *parent = nullptr);

    void setHighlights(const QList<ClipSuggestion> &highlights);
    void setDuration(double duration);
    void setTime(double time);
    void setVideoPath(const QString &path);

    double width() const { return m_width; }
    void setWidth(double width);
    QVariantList spans() const { return m_spanValues; }
    QStringList currentIds() const { return m_currentIds; }
    QString hoveredId() const { return m_hovered ? m_hovered->toString(QUuid::WithoutBraces) : QString(); }
    double time() const { return m_time; }
    double playedWidth() const;
    double knobX() const { return HighlightScrubber::xOf(m_time, m_duration, m_width) - 6; }
    double sliderTo() const;

    bool previewVisible() const { return hoveredSpan() != nullptr && !m_dragStart; }
    double previewX() const;
    QString previewTitle() const;
    QString previewReason() const;
    QString previewRange() const;
    QString previewLength() const;
    int previewNumber() const;
    double previewTime() const;
    QString videoPath() const { return m_videoPath; }

    // The pointer over the bar, in its coordinates.
    Q_INVOKABLE void hover(double x, double y);
    Q_INVOKABLE void leave();
    Q_INVOKABLE void press(double x, double y);
    Q_INVOKABLE void move(double x);
    Q_INVOKABLE void release(double x);
    // A value set by assistive technology: a seek, without scrubbing.
    Q_INVOKABLE void accessibleSeek(double seconds);

signals:
    void layoutChanged();
    void currentChanged();
    void hoveredChanged();
    void timeChanged();
    void previewChanged();
    void scrubbed(double seconds);
    void editingChanged(bool editing);
    void seekRequested(double seconds);

private:
    void relayout();
    void updateCurrent();
    void setHovered(std::optional<QUuid> id);
    const HighlightScrubber::Span *hoveredSpan() const;

    QList<ClipSuggestion> m_highlights;
    QList<HighlightScrubber::Span> m_spans;
    QVariantList m_spanValues;
    QStringList m_currentIds;
    std::optional<QUuid> m_hovered;
    std::optional<QPointF> m_press;
    std::optional<double> m_dragStart;
    QString m_videoPath;
    double m_width = 0;
    double m_duration = 0;
    double m_time = 0;
};

} // namespace pelko
