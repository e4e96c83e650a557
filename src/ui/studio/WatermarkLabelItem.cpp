/*
 * Renders the label into a cached image whenever the scale changes, and each paint stretches that
 * image over the item's current size.
 */
#include "WatermarkLabelItem.h"

#include "export/WatermarkLabel.h"

#include <QPainter>

#include <cmath>

namespace pelko {

WatermarkLabelItem::WatermarkLabelItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // The scale field starts at 0, so this call gets past the equality check and gives the item an
    // image and an implicit size.
    setLabelScale(1);
}

void WatermarkLabelItem::setLabelScale(double scale)
{
    // Clamped before the comparison: NaN never equals itself, so it would otherwise render again
    // on every call.
    if (!std::isfinite(scale) || scale <= 0)
        scale = 0.01;
    if (m_scale == scale)
        return;
    m_scale = scale;
    m_image = WatermarkLabel::render(scale, 0);
    setImplicitSize(m_image.width(), m_image.height());
    emit labelScaleChanged();
    update();
}

void WatermarkLabelItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}

} // namespace pelko
