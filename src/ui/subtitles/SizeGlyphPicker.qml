pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import Pelko.Ui

// The subtitle-size picker: three "A" of growing size; a click emits chosen(size), also for
// the size already selected.
Rectangle {
    id: picker
    property int selection: 1
    signal chosen(int size)

    SizeGlyphLook { id: group }

    implicitWidth: glyphs.implicitWidth + 2 * group.padding
    implicitHeight: glyphs.implicitHeight + 2 * group.padding
    radius: group.groupRadius
    color: group.groupFill

    Row {
        id: glyphs
        x: group.padding
        y: group.padding
        spacing: group.spacing
        Repeater {
            model: group.sizeCount
            delegate: T.AbstractButton {
                id: glyphButton
                required property int index
                objectName: "sizeGlyph" + index
                SizeGlyphLook { id: look; size: glyphButton.index; selection: picker.selection }
                HoverHandler { id: hover }
                width: look.glyphWidth
                height: look.glyphHeight
                ToolTip.visible: hover.hovered
                ToolTip.text: look.name
                Accessible.role: Accessible.RadioButton
                Accessible.name: look.name
                Accessible.checked: look.selected
                background: Rectangle {
                    radius: look.glyphRadius
                    color: look.fill
                    FocusRing { shown: glyphButton.visualFocus; shapeRadius: parent.radius; outset: 0 }
                }
                contentItem: Text {
                    text: look.glyph
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: look.glyphFontSize
                    font.weight: Font.DemiBold
                    color: look.ink
                }
                onClicked: picker.chosen(look.size)
            }
        }
    }
}
