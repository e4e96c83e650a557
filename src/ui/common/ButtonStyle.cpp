/*
 * Works out a button's measures and colours from its kind, its size and two flags. The setters
 * change one of these and emit styleChanged(), the one signal for every derived value; the getters
 * compute afresh at each call, so no result can go stale. Size matters through large() for
 * capsules and as a direct factor for the icons' fonts.
 */
#include "ButtonStyle.h"

#include "common/Darkroom.h"

namespace pelko {
namespace {
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}
} // namespace

// The one flag means destructive for Quiet and active for GlassIcon, and is dropped for the other
// kinds. A later setKind() does not carry it over.
ButtonStyle::ButtonStyle(Kind kind, qreal size, bool flag)
    : m_kind(kind), m_size(size), m_destructive(kind == Kind::Quiet && flag), m_active(kind == Kind::GlassIcon && flag)
{
}

qreal ButtonStyle::defaultSize(Kind kind)
{
    switch (kind) {
    case Kind::Amber: return 32;
    case Kind::Quiet: return 28;
    case Kind::GlassIcon: return 34;
    case Kind::RaisedIcon: return 28;
    }
    // Reached by a value outside the enumeration; the switch has no default, so that compilers can
    // warn of a kind left out.
    return 32;
}

void ButtonStyle::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    // Size and flags stay as they were; the new kind's default size is not applied.
    m_kind = kind;
    emit styleChanged();
}

void ButtonStyle::setSize(qreal size)
{
    // Compared with a relative tolerance, so rounding noise from a binding does not restyle the
    // button.
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    emit styleChanged();
}

void ButtonStyle::setDestructive(bool destructive)
{
    if (m_destructive == destructive)
        return;
    m_destructive = destructive;
    emit styleChanged();
}

void ButtonStyle::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit styleChanged();
}

bool ButtonStyle::large() const
{
    // The limit itself is not large: a capsule of 36 keeps the small font and padding, one of 37
    // gets the larger ones.
    return isCapsule() && m_size > 36;
}

qreal ButtonStyle::fontPixelSize() const
{
    switch (m_kind) {
    case Kind::Amber:
    case Kind::Quiet: return large() ? 14 : 12;
    // Grows with the button: the default 34 gives 15.3 pixels.
    case Kind::GlassIcon: return m_size * 0.45;
    case Kind::RaisedIcon: return m_size * 0.5;
    }
    return 12;
}

int ButtonStyle::fontWeight() const
{
    switch (m_kind) {
    case Kind::Amber: return QFont::Bold;
    case Kind::Quiet: return large() ? QFont::Bold : QFont::DemiBold;
    case Kind::GlassIcon:
    case Kind::RaisedIcon: return QFont::Medium;
    }
    return QFont::Normal;
}

qreal ButtonStyle::horizontalPadding() const
{
    return isCapsule() ? (large() ? 18 : 12) : 0;
}

QColor ButtonStyle::labelColor() const
{
    switch (m_kind) {
    case Kind::Amber: return Darkroom::onAmber();
    case Kind::Quiet: return m_destructive ? Darkroom::coral() : withOpacity(Darkroom::text(), 0.85);
    case Kind::GlassIcon: return m_active ? Darkroom::amberSoft() : Darkroom::text();
    case Kind::RaisedIcon: return withOpacity(Darkroom::text(), 0.85);
    }
    return Darkroom::text();
}

QColor ButtonStyle::fillColor() const
{
    switch (m_kind) {
    case Kind::Amber: return Darkroom::amber();
    case Kind::Quiet: return Qt::transparent;
    // Active swaps the clear fill for a light amber one, and translucentFill() turns false with
    // it.
    case Kind::GlassIcon: return m_active ? withOpacity(Darkroom::amber(), 0.3) : Qt::transparent;
    case Kind::RaisedIcon: return Darkroom::raised();
    }
    return Qt::transparent;
}

QColor ButtonStyle::ringColor() const
{
    switch (m_kind) {
    // The ring is fainter than the label of the same kind, which uses full coral or text at 0.85.
    case Kind::Quiet: return m_destructive ? withOpacity(Darkroom::coral(), 0.35) : withOpacity(Darkroom::text(), 0.22);
    case Kind::RaisedIcon: return Darkroom::hairline();
    case Kind::Amber:
    case Kind::GlassIcon: return Qt::transparent;
    }
    return Qt::transparent;
}

bool ButtonStyle::translucentFill() const
{
    return m_kind == Kind::GlassIcon && !m_active;
}

bool ButtonStyle::showsTitle() const
{
    return m_kind != Kind::RaisedIcon;
}

qreal ButtonStyle::pressedOpacity() const
{
    // Amber dims less than the other kinds while pressed.
    return m_kind == Kind::Amber ? 0.75 : 0.6;
}

} // namespace pelko
