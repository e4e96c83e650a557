#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The look of the four button styles, derived from their size and flags; the QML buttons
// (AmberButton, QuietButton, GlassIconButton, RaisedIconButton) lay it out. Sizes are in
// logical pixels.
class ButtonStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY styleChanged)
    // Height of a capsule, diameter of a disc.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY styleChanged)
    Q_PROPERTY(bool destructive READ destructive WRITE setDestructive NOTIFY styleChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY styleChanged)

    Q_PROPERTY(bool large READ large NOTIFY styleChanged)
    Q_PROPERTY(qreal fontPixelSize READ fontPixelSize NOTIFY styleChanged)
    Q_PROPERTY(int fontWeight READ fontWeight NOTIFY styleChanged)
    Q_PROPERTY(qreal horizontalPadding READ horizontalPadding NOTIFY styleChanged)
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY styleChanged)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY styleChanged)
    Q_PROPERTY(QColor ringColor READ ringColor NOTIFY styleChanged)
    Q_PROPERTY(bool translucentFill READ translucentFill NOTIFY styleChanged)
    Q_PROPERTY(bool showsTitle READ showsTitle NOTIFY styleChanged)
    Q_PROPERTY(qreal pressedOpacity READ pressedOpacity NOTIFY styleChanged)

public:
    enum class Kind { Amber, Quiet, GlassIcon, RaisedIcon };
    Q_ENUM(Kind)

    explicit ButtonStyle(QObject *parent = nullptr) : QObject(parent) {}
    ButtonStyle(Kind kind, qreal size, bool flag = false);

    static qreal defaultSize(Kind kind);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool destructive() const { return m_destructive; }
    void setDestructive(bool destructive);
    bool active() const { return m_active; }
    void setActive(bool active);

    // Capsules taller than 36 are the large variant.
    bool large() const;
    qreal fontPixelSize() const;
    int fontWeight() const; // QFont::Weight
    qreal horizontalPadding() const;
    // Colours with their opacity in the alpha channel; a transparent fill or ring draws nothing.
    QColor labelColor() const;
    QColor fillColor() const;
    QColor ringColor() const;
    // The glass disc over content: a translucent blur of what lies behind, under the fill.
    bool translucentFill() const;
    // A raised icon button draws its icon only, never its title.
    bool showsTitle() const;
    // Opacity of the whole button while pressed (1 when not pressed), changed without animation.
    qreal pressedOpacity() const;

signals:
    void styleChanged();

private:
    bool isCapsule() const { return m_kind == Kind::Amber || m_kind == Kind::Quiet; }

    Kind m_kind = Kind::Amber;
    qreal m_size = 32;
    bool m_destructive = false;
    bool m_active = false;
};

} // namespace pelko
