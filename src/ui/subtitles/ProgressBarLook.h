#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The thin bar under a running track: an amber fill over a faint capsule. A known fraction
// fills its share, clamped to 0…1; an unknown one shows a still, half-opaque 15 %.
class ProgressBarLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasFraction READ hasFraction WRITE setHasFraction NOTIFY lookChanged)
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY lookChanged)
    Q_PROPERTY(double fillFraction READ fillFraction NOTIFY lookChanged)
    Q_PROPERTY(double fillOpacity READ fillOpacity NOTIFY lookChanged)
    Q_PROPERTY(qreal trackHeight READ trackHeight CONSTANT)
    Q_PROPERTY(qreal topPadding READ topPadding CONSTANT)
    Q_PROPERTY(qreal bottomPadding READ bottomPadding CONSTANT)
    Q_PROPERTY(QColor trackColor READ trackColor CONSTANT)
    Q_PROPERTY(QColor fillColor READ fillColor CONSTANT)

public:
    explicit ProgressBarLook(QObject *parent = nullptr) : QObject(parent) {}

    bool hasFraction() const { return m_hasFraction; }
    void setHasFraction(bool has);
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

    double fillFraction() const;
    double fillOpacity() const { return m_hasFraction ? 1.0 : 0.5; }
    static constexpr qreal trackHeight() { return 3; }
    static constexpr qreal topPadding() { return 2; }
    static constexpr qreal bottomPadding() { return 14; }
    static QColor trackColor();
    static QColor fillColor();

signals:
    void lookChanged();

private:
    bool m_hasFraction = false;
    double m_fraction = 0;
};

} // namespace pelko
