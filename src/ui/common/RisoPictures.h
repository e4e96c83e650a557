#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The stencil-print pictures as painted items; their numbers come from RisoArt. They take no
// input, are redrawn only when their size or inputs change, and are hidden from accessibility.

// Seven level-meter bars from a seed on the dark ground, with grain; fills its size.
class RisoAudioCover : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString seed READ seed WRITE setSeed NOTIFY seedChanged)
public:
    explicit RisoAudioCover(QQuickItem *parent = nullptr);
    QString seed() const { return m_seed; }
    void setSeed(const QString &seed);
    void paint(QPainter *painter) override;
signals:
    void seedChanged();
private:
    QString m_seed;
};

// Fine specks over whatever it covers.
class RisoGrain : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit RisoGrain(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
    static void paintGrain(QPainter *painter, const QSizeF &size);
};

// The interview scene, 268 × 151: a lamp, two seated figures and a table, with grain; cut to
// rounded corners when `cornerRadius` is set.
class RisoInterviewSet : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
public:
    explicit RisoInterviewSet(QQuickItem *parent = nullptr);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    void paint(QPainter *painter) override;
signals:
    void cornerRadiusChanged();
private:
    qreal m_cornerRadius = 0;
};

} // namespace pelko
