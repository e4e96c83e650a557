#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <random>

namespace pelko {

// The onboarding's small drawn character: where its pupils look, when it blinks and whether its
// prop bobs. Drawn in a 100 × 120 design space scaled to `width`. The host writes the pointer's
// position (in the same coordinates as `frame`, the mascot's own rectangle) or clears it. Blinks
// come every 2.5–5.5 s and last 0.11 s; with reduced motion there are no blinks and no bob, while
// the pupils still follow the pointer. Main thread.
class MascotModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Prop prop READ prop WRITE setProp NOTIFY changed)
    Q_PROPERTY(Mood mood READ mood WRITE setMood NOTIFY changed)
    Q_PROPERTY(QPointF gaze READ gaze WRITE setGaze NOTIFY changed)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY changed)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(QRectF frame READ frame WRITE setFrame NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(QPointF leftPupil READ leftPupil NOTIFY changed)
    Q_PROPERTY(QPointF rightPupil READ rightPupil NOTIFY changed)
    Q_PROPERTY(bool bobbing READ bobbing NOTIFY changed)
    Q_PROPERTY(bool blinking READ blinking NOTIFY blinkingChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY changed)

public:
    enum class Prop { Arrow, Subtitles, Question };
    Q_ENUM(Prop)
    enum class Mood { Looking, Happy };
    Q_ENUM(Mood)

    // Eye centres and size in design units.
    static constexpr QPointF leftEye{41, 56};
    static constexpr QPointF rightEye{64, 51};
    static constexpr QSizeF eyeSize{16, 23};

    explicit MascotModel(QObject *parent = nullptr);

    // The pupil's offset from an eye's centre in design units (before the eye's turn).
    static QPointF pupilOffset(QPointF eyeCentre, QSizeF eye, qreal width, const QRectF &frame,
                               std::optional<QPointF> pointer, Mood mood, QPointF gaze);

    Prop prop() const { return m_prop; }
    void setProp(Prop prop);
    Mood mood() const { return m_mood; }
    void setMood(Mood mood);
    QPointF gaze() const { return m_gaze; }
    void setGaze(QPointF gaze);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    // Shown on screen: blinking runs only then.
    bool running() const { return m_running; }
    void setRunning(bool running);

    Q_INVOKABLE void setPointer(QPointF point);
    Q_INVOKABLE void clearPointer();

    QPointF leftPupil() const;
    QPointF rightPupil() const;
    bool bobbing() const { return m_busy && !m_reduceMotion; }
    bool blinking() const { return m_blinking; }
    // The wait before the next blink, drawn uniformly from 2.5 to 5.5 s.
    int nextBlinkDelayMs();

signals:
    void changed();
    void blinkingChanged();

private:
    void scheduleBlink();

    Prop m_prop = Prop::Arrow;
    Mood m_mood = Mood::Looking;
    QPointF m_gaze;
    bool m_busy = false;
    qreal m_width = 108;
    QRectF m_frame;
    bool m_reduceMotion = false;
    bool m_running = false;
    std::optional<QPointF> m_pointer;
    bool m_blinking = false;
    QTimer m_blinkTimer;
    std::mt19937 m_random{std::random_device{}()};
};

} // namespace pelko
