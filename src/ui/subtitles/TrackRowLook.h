#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The look of the popover's plain selectable row (badge, title, check mark), from whether it
// is the current choice and whether the pointer is over it. TrackRow.qml lays it out;
// SourceTrackRowLook adds the status of a subtitle track.
class TrackRowLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOn READ isOn WRITE setIsOn NOTIFY lookChanged)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY lookChanged)
    // A symbol name shown in the badge in place of its text (the off row's "nosign").
    Q_PROPERTY(QString badgeSymbol READ badgeSymbol WRITE setBadgeSymbol NOTIFY lookChanged)
    Q_PROPERTY(bool showsBadgeSymbol READ showsBadgeSymbol NOTIFY lookChanged)

    Q_PROPERTY(qreal rowHeight READ rowHeight NOTIFY lookChanged)
    Q_PROPERTY(qreal leadingPadding READ leadingPadding CONSTANT)
    Q_PROPERTY(qreal trailingPadding READ trailingPadding CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(qreal badgeSize READ badgeSize CONSTANT)
    Q_PROPERTY(qreal badgeRadius READ badgeRadius CONSTANT)
    Q_PROPERTY(QColor badgeFill READ badgeFill NOTIFY lookChanged)
    Q_PROPERTY(QColor badgeInk READ badgeInk NOTIFY lookChanged)
    Q_PROPERTY(QColor titleColor READ titleColor CONSTANT)
    Q_PROPERTY(QColor background READ background NOTIFY lookChanged)
    Q_PROPERTY(bool showsCheckmark READ showsCheckmark NOTIFY lookChanged)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(qreal badgeFontSize READ badgeFontSize CONSTANT)
    Q_PROPERTY(qreal titleFontSize READ titleFontSize CONSTANT)
    Q_PROPERTY(qreal checkmarkSize READ checkmarkSize CONSTANT)

public:
    explicit TrackRowLook(QObject *parent = nullptr) : QObject(parent) {}

    bool isOn() const { return m_isOn; }
    void setIsOn(bool on);
    bool hovering() const { return m_hovering; }
    void setHovering(bool hovering);
    QString badgeSymbol() const { return m_badgeSymbol; }
    void setBadgeSymbol(const QString &symbol);
    bool showsBadgeSymbol() const { return !m_badgeSymbol.isEmpty(); }

    virtual qreal rowHeight() const { return 36; }
    virtual qreal leadingPadding() const { return 8; }
    virtual qreal trailingPadding() const { return 8; }
    static constexpr qreal spacing() { return 10; }
    static constexpr qreal cornerRadius() { return 9; }
    static constexpr qreal badgeSize() { return 26; }
    static constexpr qreal badgeRadius() { return 7; }
    QColor badgeFill() const;
    QColor badgeInk() const;
    virtual QColor titleColor() const;
    // Amber tint when chosen, a faint wash while hovered, else transparent.
    QColor background() const;
    virtual bool showsCheckmark() const { return m_isOn; }
    // The check mark's colour.
    static QColor accent();
    static constexpr qreal badgeFontSize() { return 11; }
    static constexpr qreal titleFontSize() { return 13; }
    static constexpr qreal checkmarkSize() { return 12; }

    // The primary text colour at an opacity.
    static QColor primary(double opacity);

signals:
    void lookChanged();

private:
    bool m_isOn = false;
    bool m_hovering = false;
    QString m_badgeSymbol;
};

} // namespace pelko
