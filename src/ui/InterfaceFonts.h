#pragma once

#include <QString>

namespace pelko {

// The interface font is Noto Sans CJK SC (fonts-noto-cjk). Font names stored by earlier
// versions or written into the views ("Hiragino Sans GB", "STHeiti", "PingFang SC") are
// substituted by it, so Chinese never falls back to a font without its glyphs; emoji fall back
// to Noto Color Emoji.
namespace InterfaceFonts {

QString family();
// Noto Color Emoji (fonts-noto-color-emoji), where emoji fall back to.
QString emojiFamily();
// Installs the substitutions and makes the family the application's font. After the
// application object exists.
void install();

} // namespace InterfaceFonts
} // namespace pelko
