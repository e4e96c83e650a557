import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The first row of the form: the provider's tile, name and request format, and the switch
// that offers the provider for translation.
Item {
    id: header
    required property AIProviderPageModel page
    implicitHeight: 64
    width: parent ? parent.width : 0

    ProviderIcon {
        id: tile
        anchors.verticalCenter: parent.verticalCenter
        size: 40
        monogram: header.page.providerIcon
    }
    Column {
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            objectName: "providerName"
            width: parent.width
            text: header.page.providerName
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Darkroom.text
        }
        Label {
            objectName: "providerFormat"
            width: parent.width
            text: header.page.formatLine
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Darkroom.textSecondary
        }
    }
    MiniSwitch {
        id: toggle
        objectName: "providerSwitch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: header.page.providerEnabled
        onToggled: header.page.providerEnabled = checked
        ToolTip.visible: hovered
        ToolTip.text: header.page.enabledHelp
        Accessible.name: header.page.label("enable")
    }
}
