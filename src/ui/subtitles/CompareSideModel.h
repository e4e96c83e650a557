#pragma once

#include "LineBreakComparison.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// One side of the smart-line-breaks demo at a demo time: its tag, the cue its picture shows,
// the strip's blocks and playhead, and its caption. CompareSide.qml lays it out.
class CompareSideModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOn READ isOn WRITE setIsOn NOTIFY sideChanged)
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged)

    Q_PROPERTY(QString tagText READ tagText NOTIFY sideChanged)
    Q_PROPERTY(QColor tagInk READ tagInk NOTIFY sideChanged)
    Q_PROPERTY(QColor tagFill READ tagFill NOTIFY sideChanged)
    Q_PROPERTY(QColor tagRing READ tagRing NOTIFY sideChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY sideChanged)
    Q_PROPERTY(QColor captionColor READ captionColor NOTIFY sideChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY timeChanged)
    Q_PROPERTY(QString source READ source NOTIFY timeChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY timeChanged)
    Q_PROPERTY(int blockCount READ blockCount NOTIFY sideChanged)
    Q_PROPERTY(double playheadX READ playheadX NOTIFY timeChanged)
    Q_PROPERTY(qreal sideWidth READ sideWidth CONSTANT)
    Q_PROPERTY(qreal trackHeight READ trackHeight CONSTANT)
    Q_PROPERTY(qreal blockTop READ blockTop CONSTANT)
    Q_PROPERTY(qreal blockHeight READ blockHeight CONSTANT)
    Q_PROPERTY(qreal blockRadius READ blockRadius CONSTANT)
    Q_PROPERTY(qreal playheadWidth READ playheadWidth CONSTANT)
    Q_PROPERTY(QColor playheadColor READ playheadColor CONSTANT)
    Q_PROPERTY(QColor blockColor READ blockColor CONSTANT)
    Q_PROPERTY(QColor trackColor READ trackColor CONSTANT)
    Q_PROPERTY(QColor scaleColor READ scaleColor CONSTANT)
    Q_PROPERTY(QString startLabel READ startLabel CONSTANT)
    Q_PROPERTY(QString endLabel READ endLabel CONSTANT)

public:
    explicit CompareSideModel(QObject *parent = nullptr) : QObject(parent) {}

    bool isOn() const { return m_isOn; }
    void setIsOn(bool on);
    double time() const { return m_time; }
    void setTime(double time);

    QString tagText() const;
    QColor tagInk() const;
    QColor tagFill() const;
    // The outline of the plain side's tag; transparent for the amber one.
    QColor tagRing() const;
    QString caption() const;
    QColor captionColor() const;
    // The active cue's lines, or empty (the picture then shows no subtitle block).
    QString subtitle() const;
    QString source() const;
    int activeIndex() const; // −1 when no cue is active
    int blockCount() const;
    Q_INVOKABLE double blockX(int index) const;
    Q_INVOKABLE double blockWidth(int index) const;
    // Full amber for the active cue, 35 % for the others (the active index passed so that a
    // binding follows it).
    Q_INVOKABLE static double blockOpacity(int index, int activeIndex);
    double playheadX() const;
    static constexpr qreal sideWidth() { return 268; }
    static constexpr qreal trackHeight() { return 18; }
    static constexpr qreal blockTop() { return 3; }
    static constexpr qreal blockHeight() { return 12; }
    static constexpr qreal blockRadius() { return 3; }
    static constexpr qreal playheadWidth() { return 1.5; }
    static QColor playheadColor();
    static QColor blockColor();
    static QColor trackColor();
    static QColor scaleColor();
    static QString startLabel() { return QStringLiteral("0:30"); }
    static QString endLabel() { return QStringLiteral("0:47"); }

signals:
    void sideChanged();
    void timeChanged();

private:
    const CompareExample &example() const { return LineBreakComparison::example(m_isOn); }
    std::optional<CueBlock> block(int index) const;

    bool m_isOn = false;
    double m_time = LineBreakComparison::clipStart;
};

} // namespace pelko
