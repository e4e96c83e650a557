#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The watermark label (the mark and "用 Pelko 剪辑") drawn as exports draw it, at a scale where
// 1 suits a picture whose shorter side is 1080; its implicit size is the label's.
class WatermarkLabelItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double labelScale READ labelScale WRITE setLabelScale NOTIFY labelScaleChanged)

public:
    explicit WatermarkLabelItem(QQuickItem *parent = nullptr);

    double labelScale() const { return m_scale; }
    void setLabelScale(double scale);
    void paint(QPainter *painter) override;

signals:
    void labelScaleChanged();

private:
    double m_scale = 0;
    QImage m_image;
};

} // namespace pelko
