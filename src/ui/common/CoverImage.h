#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// A decoded picture scaled to fill the item with its aspect ratio kept; what overflows is cut.
class CoverImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A QImage in a variant; anything else shows nothing.
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
public:
    explicit CoverImage(QQuickItem *parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QVariant imageValue() const { return QVariant::fromValue(m_image); }
    void setImageValue(const QVariant &value) { setImage(value.value<QImage>()); }
    void paint(QPainter *painter) override;
    // The part of a picture of `source` size that fills `target` (centred crop).
    static QRectF fillSourceRect(const QSizeF &source, const QSizeF &target);
signals:
    void imageChanged();
private:
    QImage m_image;
};

} // namespace pelko
