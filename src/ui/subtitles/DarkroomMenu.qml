import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A menu of the subtitle controls in the Darkroom colours, whichever window it opens over.
Menu {
    font.family: Darkroom.uiFontFamily
    font.pixelSize: 13
    palette.window: Darkroom.raised
    palette.base: Darkroom.raised
    palette.active.windowText: Darkroom.text
    palette.inactive.windowText: Darkroom.text
    palette.active.text: Darkroom.text
    palette.inactive.text: Darkroom.text
    palette.active.buttonText: Darkroom.text
    palette.inactive.buttonText: Darkroom.text
    palette.light: Darkroom.raised
    palette.midlight: Darkroom.hairline
    palette.mid: Darkroom.hairline
    palette.dark: Darkroom.hairline
    palette.highlight: Darkroom.amber
    palette.highlightedText: Darkroom.onAmber
    // The text roles are set per state so that disabled items and submenus keep the faint text.
    palette.disabled.windowText: Darkroom.textFaint
    palette.disabled.text: Darkroom.textFaint
    palette.disabled.buttonText: Darkroom.textFaint
}
