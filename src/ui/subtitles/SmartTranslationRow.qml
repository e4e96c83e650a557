import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// The popover's indented switch of smart (whole-film) translation; the owner writes its
// choice on toggled(on).
Item {
    id: row
    property bool isOn
    signal toggled(bool on)
    signal infoRequested()

    OptionRowLook { id: look }

    implicitWidth: 288
    implicitHeight: look.smartRowHeight

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: look.smartRowLeadingPadding
        anchors.rightMargin: look.smartRowTrailingPadding
        spacing: look.labelSpacing
        Text {
            objectName: "smartTranslationTitle"
            text: look.smartTranslationTitle
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.labelFontSize
            color: look.smartTranslationColor
        }
        InfoButton {
            objectName: "infoButton"
            text: look.smartTranslationInfoLabel
            onClicked: row.infoRequested()
        }
        Item { Layout.fillWidth: true }
        MiniSwitch {
            objectName: "smartTranslationSwitch"
            checked: row.isOn
            onToggled: row.toggled(checked)
        }
    }
}
