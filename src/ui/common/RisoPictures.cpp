/*
 * Paints the RisoArt numbers with QPainter. The cover and the interview set each fill the ground,
 * draw their shapes under a temporary transform, restore the painter and lay the grain last, in
 * item units. The grain is a static function, so it serves both of them and the standalone grain
 * item. Setters and size changes only schedule a repaint through update().
 */
#include "RisoPictures.h"

#include "RisoArt.h"
#include "common/Darkroom.h"

#include <QPainter>
#include <QPainterPath>

namespace pelko {
namespace {

QColor ink(std::uint32_t rgb, double opacity = 1)
{
    return colorFromHex(rgb, opacity);
}

void prepare(QQuickPaintedItem *item)
{
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setAcceptHoverEvents(false);
    item->setAntialiasing(true);
}

} // namespace

RisoAudioCover::RisoAudioCover(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    prepare(this);
    // Promises that paint() covers every pixel, which its opening fillRect does; without that
    // fill, stale content could show.
    setOpaquePainting(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void RisoAudioCover::setSeed(const QString &seed)
{
    if (m_seed == seed)
        return;
    m_seed = seed;
    emit seedChanged();
    update();
}

void RisoAudioCover::paint(QPainter *painter)
{
    const QSizeF area(width(), height());
    painter->fillRect(QRectF(QPointF(), area), ink(RisoArt::Ink::ground));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->save();
    // The grid is scaled to cover the item, so bars keep their proportions at any size.
    const RisoArt::GridPlacement grid = RisoArt::audioGridPlacement(area.width(), area.height());
    painter->translate(grid.dx, grid.dy);
    painter->scale(grid.scale, grid.scale);
    painter->setPen(Qt::NoPen);
    const auto levels = RisoArt::audioLevels(m_seed);
    for (int k = 0; k < 7; ++k) {
        const QRectF bar = RisoArt::audioBar(k, levels[k]);
        painter->setBrush(ink(RisoArt::Ink::rust, 0.85));
        // The translucent rust copy goes first, a little right and down, so that only its edge
        // shows beside the paper bar.
        painter->drawRoundedRect(bar.translated(1.2, 0.7), 2, 2);
        painter->setBrush(ink(RisoArt::Ink::paper));
        painter->drawRoundedRect(bar, 2, 2);
    }
    // Drops the grid transform; otherwise the specks would be scaled and shifted along with the
    // bars.
    painter->restore();
    RisoGrain::paintGrain(painter, area);
}

RisoGrain::RisoGrain(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    prepare(this);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void RisoGrain::paint(QPainter *painter)
{
    paintGrain(painter, QSizeF(width(), height()));
}

void RisoGrain::paintGrain(QPainter *painter, const QSizeF &size)
{
    // Save and restore keep the caller's pen, brush and hints as they were, since this runs inside
    // other items' paint().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The alpha is a whole number out of 255: 0.35 becomes 89.
    const QColor dark(0, 0, 0, int(0.35 * 255));
    const QColor light = ink(RisoArt::Ink::paper, 0.07);
    for (const RisoArt::Speck &speck : RisoArt::grainSpecks(size.width(), size.height())) {
        painter->setBrush(speck.dark ? dark : light);
        painter->drawEllipse(QRectF(speck.topLeft, QSizeF(0.6, 0.6)));
    }
    painter->restore();
}

RisoInterviewSet::RisoInterviewSet(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    prepare(this);
    setImplicitSize(268, 151);
}

void RisoInterviewSet::setCornerRadius(qreal radius)
{
    // A fuzzy comparison with 0 matches only 0, so a small radius still replaces the default.
    if (qFuzzyCompare(m_cornerRadius, radius))
        return;
    m_cornerRadius = radius;
    emit cornerRadiusChanged();
    update();
}

void RisoInterviewSet::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_cornerRadius > 0) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0, 0, width(), height()), m_cornerRadius, m_cornerRadius);
        // Set before the fill and outside the save below, so the clip cuts the ground, the scene
        // and the grain alike.
        painter->setClipPath(outline);
    }
    painter->fillRect(QRectF(0, 0, width(), height()), ink(RisoArt::Ink::ground));
    painter->setPen(Qt::NoPen);
    painter->save();
    // Lifts the shapes only: the floor at y = 121 is drawn at 109, while ground and grain stay
    // put. The scene is not scaled to the item's size.
    painter->translate(0, -12);
    using K = RisoArt::SceneShape::Kind;
    for (const RisoArt::SceneShape &shape : RisoArt::interviewScene()) {
        painter->setBrush(ink(shape.ink, shape.opacity));
        switch (shape.kind) {
        case K::Rectangle: painter->drawRect(shape.frame); break;
        case K::RoundedRectangle: painter->drawRoundedRect(shape.frame, shape.radius, shape.radius); break;
        case K::Ellipse: painter->drawEllipse(shape.frame); break;
        case K::TopHalfDisc: {
            // For the frame 112, 14, 44 × 44 the radius is 22 and the centre 134, 36.
            const double radius = std::min(shape.frame.width(), shape.frame.height()) / 2;
            const QPointF centre = shape.frame.center();
            QPainterPath half;
            half.moveTo(centre.x() - radius, centre.y());
            // Qt counts angles anticlockwise from three o'clock, so starting at 180 and sweeping
            // -180 runs from the left end over the top to the right. Closing the path then draws
            // the flat lower edge.
            half.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 180, -180);
            half.closeSubpath();
            painter->drawPath(half);
            break;
        }
        }
    }
    painter->restore();
    RisoGrain::paintGrain(painter, QSizeF(width(), height()));
}

} // namespace pelko
