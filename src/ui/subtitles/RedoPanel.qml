import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// The frame of the panels that redo or add a track: a titled card with the owner's fields
// (its children), a note, "取消" (also Escape) and the owner's confirm button. It starts
// nothing; the owner acts on confirmed() and cancelled().
Rectangle {
    id: panel
    property string title
    property string note
    property string confirmTitle
    property bool canConfirm: true
    default property alias content: fields.data

    signal cancelled()
    signal confirmed()

    PanelCardStyle { id: look; tone: PanelCardStyle.Redo }

    implicitWidth: 288
    implicitHeight: column.implicitHeight + 2 * look.verticalPadding
    radius: look.cornerRadius
    color: look.fillColor
    border.width: 1
    border.color: look.ringColor

    Shortcut {
        sequence: "Escape"
        enabled: panel.visible
        onActivated: panel.cancelled()
    }

    ColumnLayout {
        id: column
        x: look.horizontalPadding
        y: look.verticalPadding
        width: parent.width - 2 * look.horizontalPadding
        spacing: look.spacing

        Text {
            objectName: "panelTitle"
            Layout.fillWidth: true
            text: panel.title
            wrapMode: Text.Wrap
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.titleFontSize
            font.weight: Font.DemiBold
            color: look.titleColor
        }
        ColumnLayout {
            id: fields
            objectName: "panelFields"
            Layout.fillWidth: true
            spacing: 0
        }
        Text {
            objectName: "panelNote"
            Layout.fillWidth: true
            text: panel.note
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: bodyMetrics.height + look.bodyLineSpacing
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.bodyFontSize
            color: look.bodyColor
            FontMetrics { id: bodyMetrics; font.family: Darkroom.uiFontFamily; font.pixelSize: look.bodyFontSize }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: look.buttonRowTopPadding
            spacing: 8
            Item { Layout.fillWidth: true }
            QuietButton {
                objectName: "cancelButton"
                buttonHeight: look.buttonHeight
                text: look.cancelTitle
                onClicked: panel.cancelled()
            }
            AmberButton {
                objectName: "confirmButton"
                buttonHeight: look.buttonHeight
                text: panel.confirmTitle
                enabled: panel.canConfirm
                onClicked: panel.confirmed()
            }
        }
    }
}
