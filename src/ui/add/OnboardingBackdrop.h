#pragma once

#include <QQuickPaintedItem>
#include <QTimer>

class QPainter;

namespace pelko {

// The onboarding's background: the drifting field of line drawings under a dark veil that
// leaves the middle plain. Redraws at most 20 times a second while shown; with reduced motion
// (PELKO_REDUCE_MOTION=1) it stands still at the origin. Takes no input.
class OnboardingBackdrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
public:
    explicit OnboardingBackdrop(QQuickItem *parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    void paint(QPainter *painter) override;

    // One motif at the painter's origin, in `colour`.
    static void drawGlyph(QPainter &painter, int glyph, const QColor &colour);

signals:
    void reduceMotionChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void updateTimer();

    bool m_reduceMotion;
    QTimer m_timer;
};

} // namespace pelko
