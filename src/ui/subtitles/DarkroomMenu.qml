import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A menu of the subtitle controls in the Darkroom colours, whichever window it opens over.
Menu {
    font.family: Darkroom.uiFontFamily
    font.pixelSize: 13
    palette.window: Darkroom.raised
    palette.base: Darkroom.raised
    palette.windowText: Darkroom.text
    palette.text: Darkroom.text
    palette.buttonText: Darkroom.text
    palette.light: Darkroom.raised
    palette.midlight: Darkroom.hairline
    palette.mid: Darkroom.hairline
    palette.dark: Darkroom.hairline
    palette.highlight: Darkroom.amber
    palette.highlightedText: Darkroom.onAmber
}
