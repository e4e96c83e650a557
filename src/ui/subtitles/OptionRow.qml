import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// An option line of a panel: the label, an info button when `showsInfo`, and the owner's
// control (this item's children) at the trailing edge.
Item {
    id: row
    property string label
    property bool showsInfo
    property string infoLabel
    default property alias control: controlSlot.data

    signal infoRequested()

    OptionRowLook { id: look }

    implicitWidth: 264
    implicitHeight: look.rowHeight

    RowLayout {
        anchors.fill: parent
        spacing: look.spacing
        RowLayout {
            spacing: look.labelSpacing
            Text {
                objectName: "optionLabel"
                text: row.label
                maximumLineCount: 1
                font.family: Darkroom.uiFontFamily
                font.pixelSize: look.labelFontSize
                color: look.labelColor
            }
            InfoButton {
                objectName: "infoButton"
                visible: row.showsInfo
                text: row.infoLabel
                onClicked: row.infoRequested()
            }
        }
        Item { Layout.fillWidth: true }
        Item {
            id: controlSlot
            objectName: "optionControl"
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
