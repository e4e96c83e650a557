/*
 * Paints the onboarding's background in two layers: faint glyphs placed by BackdropField, then a
 * gradient veil over them. The timer only asks for repaints; each paint takes the drift from the
 * current time, so no animation state is kept between frames. updateTimer() alone decides whether
 * the timer runs, and must be called after each change to reduced motion, visibility or window.
 */
#include "OnboardingBackdrop.h"

#include "BackdropField.h"
#include "common/Darkroom.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace pelko {

namespace {

// Replaces the colour's alpha rather than multiplying it, so a caller that wants to fade a
// translucent colour has to multiply first.
QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

QPen strokePen(const QColor &colour, double width = 1.3, Qt::PenJoinStyle join = Qt::RoundJoin)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, join);
    pen.setMiterLimit(10);
    return pen;
}

// Draws with the painter's current pen colour and leaves its font changed. The 40 by 40 box only
// serves to centre the text.
void drawCentredText(QPainter &painter, const QString &text, double size, QPointF centre)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(int(size));
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    const QRectF box(centre.x() - 20, centre.y() - 20, 40, 40);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

// Only the value 1 in the environment turns reduced motion on at the start; setReduceMotion can
// change it later. A parent passed in may already have brought the item into a window during base
// construction, when this class's itemChange could not be reached, so the timer is checked here
// once.
OnboardingBackdrop::OnboardingBackdrop(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_reduceMotion(qEnvironmentVariableIntValue("PELKO_REDUCE_MOTION") == 1)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    m_timer.setInterval(BackdropField::frameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
    updateTimer();
}

void OnboardingBackdrop::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    updateTimer();
    // With the timer stopped nothing else would request a frame, and the last drifting one would
    // stay on screen.
    update();
    emit reduceMotionChanged();
}

void OnboardingBackdrop::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateTimer();
}

void OnboardingBackdrop::updateTimer()
{
    if (!m_reduceMotion && isVisible() && window())
        m_timer.start();
    else
        m_timer.stop();
}

void OnboardingBackdrop::paint(QPainter *painter)
{
    const QSizeF size(width(), height());
    const double t = BackdropField::driftTime(m_reduceMotion, QDateTime::currentDateTimeUtc());
    const QColor plain = withOpacity(Darkroom::text(), 0.16);
    const QColor accent = withOpacity(Darkroom::amber(), 0.32);
    painter->setRenderHint(QPainter::Antialiasing);
    for (const BackdropField::Cell &cell : BackdropField::cells(size, t)) {
        // Moving before rotating tilts each glyph about its own centre; restoring keeps one cell's
        // transform out of the next.
        painter->save();
        painter->translate(cell.centre);
        painter->rotate(cell.tiltDegrees);
        drawGlyph(*painter, int(cell.glyph), cell.accent ? accent : plain);
        painter->restore();
    }

    // The veil: an ellipse of the view's proportions, opaque in the middle.
    painter->save();
    painter->translate(size.width() / 2, size.height() / 2);
    // Scaling the unit square to the item's size turns the round gradient into an ellipse. The
    // lower bound of 1 avoids a zero scale, which could not be inverted, for an item without size.
    painter->scale(std::max(1.0, size.width()), std::max(1.0, size.height()));
    QRadialGradient veil(QPointF(0, 0), 0.5);
    const QColor base = Darkroom::base();
    veil.setColorAt(0, base);
    // The radius is 0.5, so in a view 1000 wide this stop lies 0.38 * 0.5 * 1000 = 190 to either
    // side of the centre.
    veil.setColorAt(0.38, withOpacity(base, 0.92));
    veil.setColorAt(0.85, withOpacity(base, 0.25));
    veil.setColorAt(1, withOpacity(base, 0.25));
    // The corners lie about 0.71 from the centre, beyond the radius; padding carries the last
    // stop's 0.25 out to them.
    veil.setSpread(QGradient::PadSpread);
    painter->fillRect(QRectF(-0.5, -0.5, 1, 1), veil);
    painter->restore();
}

// Changes the painter's pen, brush and sometimes font without restoring them, so callers save the
// painter around it. A number that matches no case draws nothing.
void OnboardingBackdrop::drawGlyph(QPainter &painter, int glyph, const QColor &colour)
{
    painter.setPen(strokePen(colour));
    painter.setBrush(Qt::NoBrush);
    // Fills without an outline, then restores the stroke pen for whatever is drawn next.
    const auto fillRounded = [&](QRectF rect, double radius, const QColor &fill) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, radius, radius);
        painter.restore();
    };
    switch (BackdropField::Glyph(glyph)) {
    case BackdropField::Glyph::filmFrame:
        painter.drawRoundedRect(QRectF(-32, -23, 64, 46), 3, 3);
        painter.drawRect(QRectF(-24, -14, 48, 28));
        // Six holes along each edge, from -27 to 27, centred in the strips between the outer frame
        // at 23 and the inner one at 14.
        for (double x : {-27.0, -17.0, -7.0, 3.0, 13.0, 23.0}) {
            for (double y : {-20.5, 16.5})
                fillRounded(QRectF(x, y, 4, 4), 1, colour);
        }
        return;
    case BackdropField::Glyph::playerScreen: {
        painter.drawRoundedRect(QRectF(-30, -21, 60, 42), 3, 3);
        const QPointF triangle[] = {{-6, -9}, {10, 0}, {-6, 9}};
        painter.drawPolygon(triangle, 3);
        fillRounded(QRectF(-30, 18, 22, 3), 0, colour);
        return;
    }
    case BackdropField::Glyph::subtitledScreen:
        painter.drawRoundedRect(QRectF(-30, -21, 60, 42), 3, 3);
        fillRounded(QRectF(-19, 5, 38, 4), 2, colour);
        // The second line is fainter than the first: a plain glyph's 0.16 becomes 0.112.
        fillRounded(QRectF(-13, 12, 26, 2.5), 1.25, withOpacity(colour, colour.alphaF() * 0.7));
        return;
    case BackdropField::Glyph::waveform: {
        // Half-heights: each bar is mirrored about the middle, so 20 gives a bar 40 tall. The 13
        // bars stand 5 apart, from -30 to 30.
        static constexpr double heights[] = {3, 7, 12, 17, 10, 20, 14, 8, 15, 6, 11, 4, 2};
        QPainterPath path;
        for (int i = 0; i < 13; ++i) {
            path.moveTo(-30 + 5 * i, -heights[i]);
            path.lineTo(-30 + 5 * i, heights[i]);
        }
        painter.setPen(strokePen(colour, 2, Qt::MiterJoin));
        painter.drawPath(path);
        return;
    }
    case BackdropField::Glyph::downloadTray: {
        // Each moveTo starts a separate stroke, which keeps shaft, arrowhead and open tray
        // unconnected within one path.
        QPainterPath path;
        path.moveTo(0, -20);
        path.lineTo(0, 6);
        path.moveTo(-10, -4);
        path.lineTo(0, 6);
        path.lineTo(10, -4);
        path.moveTo(-22, 6);
        path.lineTo(-22, 18);
        path.lineTo(22, 18);
        path.lineTo(22, 6);
        painter.drawPath(path);
        return;
    }
    case BackdropField::Glyph::translationMark: {
        drawCentredText(painter, QStringLiteral("A"), 22, {-19, 0});
        drawCentredText(painter, QStringLiteral("文"), 21, {20, 0});
        QPainterPath path;
        path.moveTo(-7, 0);
        path.lineTo(6, 0);
        path.moveTo(2, -4);
        path.lineTo(6, 0);
        path.lineTo(2, 4);
        painter.drawPath(path);
        return;
    }
    }
}

} // namespace pelko
