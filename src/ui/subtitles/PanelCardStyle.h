#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The card that opens inline under a track row: a faint fill, an inner ring in amber for the
// redo panels and in coral for a failure's details, and the common insets and type sizes.
class PanelCardStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Tone tone READ tone WRITE setTone NOTIFY toneChanged)
    Q_PROPERTY(QColor ringColor READ ringColor NOTIFY toneChanged)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY toneChanged)
    Q_PROPERTY(QColor fillColor READ fillColor CONSTANT)
    Q_PROPERTY(QColor bodyColor READ bodyColor CONSTANT)
    Q_PROPERTY(QColor linkColor READ linkColor CONSTANT)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(qreal horizontalPadding READ horizontalPadding CONSTANT)
    Q_PROPERTY(qreal verticalPadding READ verticalPadding CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(qreal buttonRowTopPadding READ buttonRowTopPadding CONSTANT)
    Q_PROPERTY(qreal buttonHeight READ buttonHeight CONSTANT)
    Q_PROPERTY(qreal titleFontSize READ titleFontSize CONSTANT)
    Q_PROPERTY(qreal bodyFontSize READ bodyFontSize CONSTANT)
    Q_PROPERTY(qreal bodyLineSpacing READ bodyLineSpacing CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)

public:
    enum class Tone { Redo, Failure };
    Q_ENUM(Tone)

    explicit PanelCardStyle(QObject *parent = nullptr) : QObject(parent) {}

    Tone tone() const { return m_tone; }
    void setTone(Tone tone);

    QColor ringColor() const;
    // The heading: coral for a failure, the primary text at 85 % above a panel's fields.
    QColor titleColor() const;
    static QColor fillColor();
    static QColor bodyColor();
    // The link-look buttons of the card ("反馈", "拷贝错误信息").
    static QColor linkColor();
    static constexpr qreal cornerRadius() { return 9; }
    static constexpr qreal horizontalPadding() { return 12; }
    static constexpr qreal verticalPadding() { return 10; }
    static constexpr qreal spacing() { return 6; }
    static constexpr qreal buttonRowTopPadding() { return 4; }
    static constexpr qreal buttonHeight() { return 26; }
    static constexpr qreal titleFontSize() { return 12; }
    static constexpr qreal bodyFontSize() { return 11; }
    static constexpr qreal bodyLineSpacing() { return 2; }
    // The redo panels' "取消".
    static QString cancelTitle();

signals:
    void toneChanged();

private:
    Tone m_tone = Tone::Redo;
};

} // namespace pelko
