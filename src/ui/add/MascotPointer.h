#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace pelko {

// Where the mouse is over the onboarding, for the mascots inside it: a position in the
// coordinates of `space` (the whole onboarding view), or none while the mouse is elsewhere.
// The view writes it on every movement; each mascot maps it into its own frame. Main thread.
class MascotPointer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *space READ space WRITE setSpace NOTIFY spaceChanged)
    Q_PROPERTY(QPointF position READ position NOTIFY changed)
    Q_PROPERTY(bool present READ present NOTIFY changed)
public:
    explicit MascotPointer(QObject *parent = nullptr) : QObject(parent) {}

    QQuickItem *space() const { return m_space; }
    void setSpace(QQuickItem *space)
    {
        if (m_space == space)
            return;
        m_space = space;
        emit spaceChanged();
    }
    QPointF position() const { return m_position; }
    bool present() const { return m_present; }

    Q_INVOKABLE void moved(QPointF position)
    {
        if (m_present && m_position == position)
            return;
        m_position = position;
        m_present = true;
        emit changed();
    }
    Q_INVOKABLE void left()
    {
        if (!m_present)
            return;
        m_present = false;
        emit changed();
    }

signals:
    void spaceChanged();
    void changed();

private:
    QPointer<QQuickItem> m_space;
    QPointF m_position;
    bool m_present = false;
};

} // namespace pelko
