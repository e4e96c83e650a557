/*
 * Decides what a subtitle row shows from a status kind and a set of flags pushed in by its owner.
 * Setters store a value and raise one shared signal, and the visible colours and controls are
 * worked out from those fields when read. Because the controls are gated by status kind, the stop
 * button, the action pill and the finished-track controls exclude one another.
 */
#include "SourceTrackRowLook.h"

#include "common/Darkroom.h"

#include <QCoreApplication>

namespace pelko {

namespace {

// Reports whether the slot really changed, so a setter given the value it already holds raises no
// signal and bindings are not evaluated again.
template <typename T>
bool store(T &slot, const T &value)
{
    if (slot == value)
        return false;
    slot = value;
    return true;
}

} // namespace

void SourceTrackRowLook::setStatusKind(StatusKind kind)
{
    if (store(m_statusKind, kind))
        emit lookChanged();
}

void SourceTrackRowLook::setStatusText(const QString &text)
{
    if (store(m_statusText, text))
        emit lookChanged();
}

void SourceTrackRowLook::setHasStatusAction(bool has)
{
    if (store(m_hasStatusAction, has))
        emit lookChanged();
}

void SourceTrackRowLook::setCanRedo(bool can)
{
    if (store(m_canRedo, can))
        emit lookChanged();
}

void SourceTrackRowLook::setHasBilingual(bool has)
{
    if (store(m_hasBilingual, has))
        emit lookChanged();
}

void SourceTrackRowLook::setCanReveal(bool can)
{
    if (store(m_canReveal, can))
        emit lookChanged();
}

void SourceTrackRowLook::setHasTrack(bool has)
{
    if (store(m_hasTrack, has))
        emit lookChanged();
}

void SourceTrackRowLook::setCanDelete(bool can)
{
    if (store(m_canDelete, can))
        emit lookChanged();
}

QColor SourceTrackRowLook::titleColor() const
{
    return primary(0.85);
}

QColor SourceTrackRowLook::statusColor() const
{
    switch (m_statusKind) {
    // The kinds are listed without a default, which lets a compiler warn here when one is added;
    // Source and Note leave the switch for the neutral colour.
    case StatusKind::Progress:
        return Darkroom::amber();
    case StatusKind::Warning:
        return warningOrange();
    case StatusKind::Failure:
        return Darkroom::coral();
    case StatusKind::Source:
    case StatusKind::Note:
        break;
    }
    return primary(0.45);
}

bool SourceTrackRowLook::showsActionPill() const
{
    // Leaves Note, Warning and Failure. A running row has its stop button in this place, so an
    // action set during Progress stays hidden.
    return m_hasStatusAction && m_statusKind != StatusKind::Source && m_statusKind != StatusKind::Progress;
}

bool SourceTrackRowLook::showsRedoControls() const
{
    // Needs the hover state kept by the base class as well as this row's own flags.
    return m_statusKind == StatusKind::Source && hovering() && m_canRedo;
}

bool SourceTrackRowLook::showsCheckmark() const
{
    // Asking showsRedoControls() keeps the two from showing at once: hovering a redoable row that
    // is on swaps the mark for the controls, while with m_canRedo false the mark stays. A
    // bilingual row has its chip instead.
    return m_statusKind == StatusKind::Source && isOn() && !m_hasBilingual && !showsRedoControls();
}

QColor SourceTrackRowLook::controlFill()
{
    return primary(0.10);
}

QColor SourceTrackRowLook::stopInk()
{
    return Darkroom::textSecondary();
}

QColor SourceTrackRowLook::pillFill()
{
    return primary(0.12);
}

QColor SourceTrackRowLook::pillInk()
{
    return primary(0.85);
}

QColor SourceTrackRowLook::warningOrange()
{
    return QColor(0xFF, 0x9F, 0x0A);
}

QString SourceTrackRowLook::stopTooltip() const
{
    // Varies with m_hasTrack, so this tooltip's property notifies through lookChanged, while the
    // texts below are constant.
    return m_hasTrack ? QCoreApplication::translate("Player", "停止，保留旧版本")
                      : QCoreApplication::translate("Player", "停止");
}

QString SourceTrackRowLook::redoTooltip()
{
    return QCoreApplication::translate("Player", "重新生成");
}

QString SourceTrackRowLook::moreTooltip()
{
    return QCoreApplication::translate("Player", "更多");
}

QString SourceTrackRowLook::revealTitle()
{
    return QCoreApplication::translate("Player", "在文件管理器中显示");
}

QString SourceTrackRowLook::deleteTitle()
{
    return QCoreApplication::translate("Player", "删除字幕");
}

} // namespace pelko
