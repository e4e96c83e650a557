import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import Pelko.Ui

// A round icon button on a panel: a raised disc with a hairline ring. Shows its icon only; the
// title stays for assistive technologies.
T.Button {
    id: control
    property real diameter: 28
    property string symbol

    ButtonStyle { id: look; kind: ButtonStyle.RaisedIcon; size: control.diameter }

    implicitWidth: look.size
    implicitHeight: look.size
    padding: 0
    opacity: !enabled ? 0.45 : (down ? look.pressedOpacity : 1)
    display: T.AbstractButton.IconOnly
    Accessible.name: text
    icon.source: Icons.source(symbol)
    icon.color: look.labelColor
    icon.width: look.fontPixelSize
    icon.height: look.fontPixelSize

    contentItem: IconImage {
        objectName: "glyph"
        source: control.icon.source
        color: control.icon.color
        sourceSize.width: control.icon.width
        sourceSize.height: control.icon.height
        fillMode: Image.Pad
    }
    background: Rectangle {
        radius: width / 2
        FocusRing { shown: control.visualFocus; shapeRadius: parent.radius }
        antialiasing: true
        color: look.fillColor
        border.width: 1
        border.color: look.ringColor
    }
}
