#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The geometry and colours of MiniSwitch: the mini size of a desktop switch, amber when on.
class MiniSwitchStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool on READ on WRITE setOn NOTIFY onChanged)
    Q_PROPERTY(qreal trackWidth READ trackWidth CONSTANT)
    Q_PROPERTY(qreal trackHeight READ trackHeight CONSTANT)
    Q_PROPERTY(qreal knobDiameter READ knobDiameter CONSTANT)
    Q_PROPERTY(qreal knobX READ knobX NOTIFY onChanged)
    Q_PROPERTY(QColor trackColor READ trackColor NOTIFY onChanged)
    Q_PROPERTY(QColor trackRingColor READ trackRingColor NOTIFY onChanged)
    Q_PROPERTY(QColor knobColor READ knobColor CONSTANT)

public:
    explicit MiniSwitchStyle(QObject *parent = nullptr) : QObject(parent) {}

    bool on() const { return m_on; }
    void setOn(bool on);

    static constexpr qreal trackWidth() { return 26; }
    static constexpr qreal trackHeight() { return 15; }
    static constexpr qreal knobDiameter() { return 13; }
    // The knob rests 1 inside either end of the track.
    qreal knobX() const { return m_on ? trackWidth() - knobDiameter() - 1 : 1; }
    QColor trackColor() const;
    QColor trackRingColor() const;
    QColor knobColor() const;

signals:
    void onChanged();

private:
    bool m_on = false;
};

} // namespace pelko
