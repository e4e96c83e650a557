import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The ground of every window: the dark ground, the interface font, and the controls' palette
// (menu bar, menus, fields, tooltips) in the Darkroom colours whatever the desktop's theme.
ApplicationWindow {
    color: Darkroom.base
    font.family: Darkroom.uiFontFamily
    palette.window: Darkroom.panel
    palette.windowText: Darkroom.text
    palette.base: Darkroom.raised
    palette.alternateBase: Darkroom.panel
    palette.text: Darkroom.text
    palette.button: Darkroom.panel
    palette.buttonText: Darkroom.text
    palette.mid: Darkroom.hairline
    palette.midlight: Darkroom.hairline
    palette.dark: Darkroom.hairline
    palette.light: Darkroom.raised
    palette.shadow: Darkroom.base
    palette.highlight: Darkroom.amber
    palette.highlightedText: Darkroom.onAmber
    palette.placeholderText: Darkroom.textFaint
    palette.toolTipBase: Darkroom.raised
    palette.toolTipText: Darkroom.text
}
