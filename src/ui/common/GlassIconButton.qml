import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import Pelko.Ui

// A round icon button over content: a translucent disc that turns amber when `active`.
T.Button {
    id: control
    property real diameter: 34
    property bool active: false
    property string symbol

    ButtonStyle { id: look; kind: ButtonStyle.GlassIcon; size: control.diameter; active: control.active }

    implicitWidth: look.size
    implicitHeight: look.size
    padding: 0
    opacity: !enabled ? 0.45 : (down ? look.pressedOpacity : 1)
    display: T.AbstractButton.IconOnly
    font.family: Darkroom.uiFontFamily
    font.pixelSize: look.fontPixelSize
    font.weight: look.fontWeight
    icon.source: Icons.source(symbol)
    icon.color: look.labelColor
    icon.width: look.fontPixelSize
    icon.height: look.fontPixelSize

    contentItem: IconLabel {
        text: control.text
        font: control.font
        color: look.labelColor
        icon: control.icon
        display: control.icon.source != "" ? T.AbstractButton.IconOnly : T.AbstractButton.TextOnly
    }
    background: Rectangle {
        radius: width / 2
        antialiasing: true
        FocusRing { shown: control.visualFocus; shapeRadius: parent.radius }
        // Without a blur of the content behind (no MultiEffect in Qt 6.4), the material is a
        // translucent dark disc with a faint light rim.
        color: look.translucentFill ? Qt.rgba(Darkroom.panel.r, Darkroom.panel.g, Darkroom.panel.b, 0.62) : look.fillColor
        border.width: look.translucentFill ? 1 : 0
        border.color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, 0.08)
    }
}
