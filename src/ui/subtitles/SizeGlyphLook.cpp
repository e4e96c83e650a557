/*
 * Maps a size index and the picker's selection to one glyph's type size, name and colours. Both
 * setters raise the same signal, since either change can alter whether the glyph is selected.
 */
#include "SizeGlyphLook.h"

#include "TrackRowLook.h"

#include <algorithm>

namespace pelko {

void SizeGlyphLook::setSize(int size)
{
    if (m_size == size)
        return;
    m_size = size;
    emit lookChanged();
}

void SizeGlyphLook::setSelection(int selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit lookChanged();
}

SubtitleSize SizeGlyphLook::sizeValue() const
{
    // Clamped before the cast so that a stray index still gives a declared size: 7 becomes Large,
    // -1 becomes Small. selected() compares the unclamped values.
    return SubtitleSize(std::clamp(m_size, 0, sizeCount() - 1));
}

qreal SizeGlyphLook::glyphFontSize() const
{
    switch (sizeValue()) {
    case SubtitleSize::Small:
        return 10;
    case SubtitleSize::Medium:
        return 13;
    case SubtitleSize::Large:
        break;
    }
    return 16;
}

QString SizeGlyphLook::name() const
{
    return subtitleSizeLabel(sizeValue());
}

QColor SizeGlyphLook::ink() const
{
    return TrackRowLook::primary(selected() ? 1.0 : 0.45);
}

QColor SizeGlyphLook::fill() const
{
    return selected() ? TrackRowLook::primary(0.16) : QColor(Qt::transparent);
}

QColor SizeGlyphLook::groupFill()
{
    return TrackRowLook::primary(0.06);
}

} // namespace pelko
