import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The speaker's name above a run of their cues: a coloured dot and the name, which a click turns
// into a field that renames the speaker for the whole film. `rename(text)` is the caller's.
Item {
    id: header
    property int speaker
    property string customName
    property bool isLarge: false
    signal rename(string name)

    SpeakerHeaderModel {
        id: model
        speaker: header.speaker
        customName: header.customName
        large: header.isLarge
        onRenameRequested: (name) => header.rename(name)
    }

    implicitWidth: row.x + row.implicitWidth
    implicitHeight: 10 + row.implicitHeight + 2

    Row {
        id: row
        x: model.leadingInset
        y: 10
        spacing: 6
        height: Math.max(field.visible ? field.height : nameButton.implicitHeight, 6)

        Rectangle {
            objectName: "dot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: model.dotColor
        }
        AbstractButton {
            id: nameButton
            objectName: "nameButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !model.editing
            hoverEnabled: true
            padding: 0
            ToolTip.visible: hovered
            ToolTip.text: model.toolTip
            ToolTip.delay: 600
            // The old name selected: typing replaces it.
            onClicked: { model.beginRename(); input.forceActiveFocus(); input.selectAll() }
            contentItem: Row {
                spacing: 6
                Label {
                    objectName: "name"
                    text: model.displayName
                    color: model.nameColor
                    font.family: Darkroom.uiFontFamily
                    font.pointSize: model.nameFontSize * 0.75 // pixels as points at 96 dpi
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "renameHint"
                    anchors.baseline: parent.children[0].baseline
                    visible: nameButton.hovered
                    text: model.renameHint
                    color: Darkroom.textTertiary
                    font.family: Darkroom.uiFontFamily
                    font.pixelSize: model.hintFontSize
                }
            }
            background: Item {}
        }
        Rectangle {
            id: field
            objectName: "renameField"
            anchors.verticalCenter: parent.verticalCenter
            visible: model.editing
            width: 180
            height: 22
            radius: 6
            color: Darkroom.raised
            border.width: 1
            border.color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.7)
            Row {
                anchors.fill: parent
                anchors.leftMargin: 7
                anchors.rightMargin: 7
                spacing: 8
                TextField {
                    id: input
                    objectName: "renameInput"
                    width: parent.width - hint.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 0
                    background: Item {}
                    text: model.draft
                    onTextEdited: model.draft = text
                    placeholderText: model.defaultName
                    placeholderTextColor: Darkroom.textFaint
                    color: Darkroom.text
                    font.family: Darkroom.uiFontFamily
                    font.pointSize: model.nameFontSize * 0.75 // pixels as points at 96 dpi
                    font.weight: Font.DemiBold
                    onAccepted: model.submit()
                    onActiveFocusChanged: if (!activeFocus) model.focusLost()
                    Keys.onEscapePressed: model.cancel()
                }
                Label {
                    id: hint
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.fieldHint
                    color: Darkroom.textFaint
                    font.family: "Noto Sans Mono CJK SC"
                    font.pointSize: 9.5 * 0.75
                }
            }
        }
    }
}
