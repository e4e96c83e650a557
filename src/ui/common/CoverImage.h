#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// A decoded picture scaled to fill the item with its aspect ratio kept; what overflows is cut.
class CoverImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
public:
    explicit CoverImage(QQuickItem *parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void paint(QPainter *painter) override;
    // The part of a picture of `source` size that fills `target` (centred crop).
    static QRectF fillSourceRect(const QSizeF &source, const QSizeF &target);
signals:
    void imageChanged();
private:
    QImage m_image;
};

} // namespace pelko
