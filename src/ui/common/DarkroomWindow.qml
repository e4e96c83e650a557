import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The ground of every window: the dark ground, the interface font, and the controls' palette
// (menu bar, menus, fields, tooltips) in the Darkroom colours whatever the desktop's theme.
// Tab walks the controls as they stand on screen.
ApplicationWindow {
    id: darkroomWindow
    // Where the window's Tab walk begins and ends (a key area of the window's own), if any.
    property Item tabHome: null
    color: Darkroom.base
    font.family: Darkroom.uiFontFamily
    palette.window: Darkroom.panel
    palette.active.windowText: Darkroom.text
    palette.inactive.windowText: Darkroom.text
    palette.base: Darkroom.raised
    palette.alternateBase: Darkroom.panel
    palette.active.text: Darkroom.text
    palette.inactive.text: Darkroom.text
    palette.button: Darkroom.panel
    palette.active.buttonText: Darkroom.text
    palette.inactive.buttonText: Darkroom.text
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
    // The text roles are set per state so that disabled items and submenus keep the faint text.
    palette.disabled.windowText: Darkroom.textFaint
    palette.disabled.text: Darkroom.textFaint
    palette.disabled.buttonText: Darkroom.textFaint

    ScreenTabOrder { window: darkroomWindow; home: darkroomWindow.tabHome }
}
