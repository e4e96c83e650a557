#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// Where the studio's watermark sits on a picture of the given size: its scale and its margins
// from the right and bottom edges outside its hover row.
class WatermarkPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double pictureWidth READ pictureWidth WRITE setPictureWidth NOTIFY changed)
    Q_PROPERTY(double pictureHeight READ pictureHeight WRITE setPictureHeight NOTIFY changed)
    Q_PROPERTY(double labelScale READ labelScale NOTIFY changed)
    Q_PROPERTY(double rightMargin READ rightMargin NOTIFY changed)
    Q_PROPERTY(double bottomMargin READ bottomMargin NOTIFY changed)

public:
    explicit WatermarkPlacement(QObject *parent = nullptr) : QObject(parent) {}

    double pictureWidth() const { return m_width; }
    void setPictureWidth(double width);
    double pictureHeight() const { return m_height; }
    void setPictureHeight(double height);
    double labelScale() const;
    double rightMargin() const;
    double bottomMargin() const;

signals:
    void changed();

private:
    double m_width = 0;
    double m_height = 0;
};

} // namespace pelko
