/*
 * Paints the small waveform. The range setters store a value, announce it and schedule a repaint,
 * and paint() works the bars out afresh from the studio's current peaks. No bars are cached, so a
 * new size or range leaves nothing stale.
 */
#include "ClipWaveformItem.h"

#include "ClipWaveformBars.h"

#include "common/Darkroom.h"
#include "studio/StudioModel.h"

#include <QPainter>
#include <QPainterPath>

namespace pelko {

ClipWaveformItem::ClipWaveformItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ClipWaveformItem::setStudio(StudioModel *studio)
{
    if (m_studio == studio)
        return;
    // Without this the former studio's peaks would still cause repaints here.
    if (m_studio)
        disconnect(m_studio, nullptr, this, nullptr);
    m_studio = studio;
    if (m_studio)
        connect(m_studio, &StudioModel::peaksChanged, this, [this] { update(); });
    emit studioChanged();
    update();
}

void ClipWaveformItem::setStart(double start)
{
    if (m_start == start)
        return;
    m_start = start;
    emit rangeChanged();
    update();
}

void ClipWaveformItem::setEnd(double end)
{
    if (m_end == end)
        return;
    m_end = end;
    emit rangeChanged();
    update();
}

void ClipWaveformItem::paint(QPainter *painter)
{
    painter->fillRect(QRectF(0, 0, width(), height()), Darkroom::raised());
    QList<QRectF> rects;
    // Peaks may not be there yet, and a range whose end is not after its start gives no bars
    // either; both leave just the background.
    if (m_studio && m_studio->peaks())
        rects = ClipWaveformBars::bars(m_studio->peaks()->values, m_start, m_end, QSizeF(width(), height()));
    QColor colour = Darkroom::amber();
    colour.setAlphaF(0.75);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    for (const QRectF &rect : rects)
        painter->drawRoundedRect(rect, 1, 1);
}

} // namespace pelko
