/*
 * Compares the held modifiers exactly once the keypad flag is dropped, so Ctrl+Menu opens nothing.
 */
#include "MenuKey.h"

namespace pelko {

bool MenuKey::opens(int key, int modifiers)
{
    const auto held = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    return (key == Qt::Key_Menu && held == Qt::NoModifier) || (key == Qt::Key_F10 && held == Qt::ShiftModifier);
}

} // namespace pelko
