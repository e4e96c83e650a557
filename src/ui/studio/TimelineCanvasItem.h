#pragma once

#include "common/Darkroom.h"
#include "studio/TimelinePanelModel.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>

#include <mutex>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The timeline canvas: one viewport-sized painted item with its own horizontal offset into
// the film's document, drawing the panel's snapshot through TimelinePainter and feeding its
// pointer events to the panel's gestures. A new play time moves the playhead (two child items
// placed from `playheadX`, no repaint) and redraws only the cue columns whose highlight
// changes. Plain wheel scrolls sideways, Ctrl+wheel and a touchpad pinch zoom around the
// pointer; a drag near an edge scrolls on. Takes no keyboard focus. Main thread.
class TimelineCanvasItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::TimelinePanelModel *panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(double contentX READ contentX WRITE setContentX NOTIFY contentXChanged)
    Q_PROPERTY(double documentWidth READ documentWidth NOTIFY documentWidthChanged)
    // The playhead's x within the item, and its line's width.
    Q_PROPERTY(double playheadX READ playheadX NOTIFY playheadChanged)
    Q_PROPERTY(double playheadWidth READ playheadWidth CONSTANT)

public:
    explicit TimelineCanvasItem(QQuickItem *parent = nullptr);

    TimelinePanelModel *panel() const { return m_panel; }
    void setPanel(TimelinePanelModel *panel);
    double contentX() const { return m_contentX; }
    void setContentX(double x);
    double documentWidth() const;
    double playheadX() const;
    double playheadWidth() const { return 1.5; }

    void paint(QPainter *painter) override;

    // How many repaints were asked for and of which rectangles, for tests.
    const QList<QRectF> &requestedRepaints() const { return m_requested; }
    void clearRequestedRepaints() { m_requested.clear(); }

signals:
    void panelChanged();
    void contentXChanged();
    void documentWidthChanged();
    void playheadChanged();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void onStateChanged(const TimelineCanvasState &previous);
    void onTimeChanged();
    void repaint(const QRectF &documentRect);
    void repaintAll();
    void scrollTo(double x);
    QPointF documentPoint(QPointF itemPoint) const { return {itemPoint.x() + m_contentX, itemPoint.y()}; }
    void autoscroll();
    // Asks the cache for the thumbnails the last paint lacked (paint may run on the render
    // thread, where the cache may not start work).
    void requestMissingFrames();

    QPointer<TimelinePanelModel> m_panel;
    double m_contentX = 0;
    std::optional<qsizetype> m_currentCue;
    double m_shownTime = 0;
    QList<QRectF> m_requested;
    QTimer m_autoscroll;
    QPointF m_lastDragPoint;
    std::mutex m_missingMutex;
    QList<std::pair<double, double>> m_missing; // seconds, spacing
};

} // namespace pelko
