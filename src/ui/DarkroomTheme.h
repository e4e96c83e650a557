#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The palette for QML, as `Darkroom.base`, `Darkroom.amber` …; values from ui/common/Darkroom.h.
class DarkroomTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Darkroom)
    QML_SINGLETON
    Q_PROPERTY(QColor base READ base CONSTANT)
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor raised READ raised CONSTANT)
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary READ textTertiary CONSTANT)
    Q_PROPERTY(QColor textFaint READ textFaint CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor amberSoft READ amberSoft CONSTANT)
    Q_PROPERTY(QColor onAmber READ onAmber CONSTANT)
    Q_PROPERTY(QColor coral READ coral CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor markAmber READ markAmber CONSTANT)
    Q_PROPERTY(QColor markDark READ markDark CONSTANT)
    Q_PROPERTY(QString uiFontFamily READ uiFontFamily CONSTANT)
    // Figures that must not jump (counts, times, sizes): the interface font's monospaced cut,
    // which the CJK collection holds, so that no other font file is opened for them.
    Q_PROPERTY(QString monoFontFamily READ monoFontFamily CONSTANT)
public:
    using QObject::QObject;

    QColor base() const;
    QColor panel() const;
    QColor raised() const;
    QColor hairline() const;
    QColor text() const;
    QColor textSecondary() const;
    QColor textTertiary() const;
    QColor textFaint() const;
    QColor amber() const;
    QColor amberSoft() const;
    QColor onAmber() const;
    QColor coral() const;
    QColor green() const;
    QColor markAmber() const;
    QColor markDark() const;
    QString uiFontFamily() const { return QStringLiteral("Noto Sans CJK SC"); }
    QString monoFontFamily() const { return QStringLiteral("Noto Sans Mono CJK SC"); }

    Q_INVOKABLE QColor speakerColor(int speaker) const;
    Q_INVOKABLE QColor colorFromHex(int value, double opacity) const;
};

} // namespace pelko
