/*
 * Paints a stored image over the whole item, using a centred source rectangle that makes the
 * picture cover it. A new image or a change of size only schedules a repaint, and the crop is
 * worked out afresh in paint().
 */
#include "CoverImage.h"

#include <QPainter>

namespace pelko {

CoverImage::CoverImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void CoverImage::setImage(const QImage &image)
{
    if (m_image == image)
        return;
    m_image = image;
    emit imageChanged();
    update();
}

QRectF CoverImage::fillSourceRect(const QSizeF &source, const QSizeF &target)
{
    if (source.isEmpty() || target.isEmpty())
        return {};
    // The larger ratio covers both sides: 200 × 100 into 100 × 100 gives max(0.5, 1) = 1, so a 100
    // × 100 part is taken from x = 50.
    const double scale = std::max(target.width() / source.width(), target.height() / source.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return {(source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(), shown.height()};
}

void CoverImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), m_image, fillSourceRect(m_image.size(), QSizeF(width(), height())));
}

} // namespace pelko
