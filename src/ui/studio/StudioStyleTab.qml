pragma ComponentBehavior: Bound
import QtQuick
import Pelko.Core
import Pelko.Ui

// The editor of the library's subtitle style. Every control writes the library's style at once;
// the subtitles over the picture follow it. `inPlayer` chooses the player's notes over the
// studio's. Tab reaches every control, Space or Return acts on it; a click leaves the keys to
// the window (space plays).
Column {
    id: tab
    objectName: "studioStyleTab"
    required property LibraryService library
    property bool inPlayer: false
    spacing: 10

    StyleTabModel {
        id: vm
        library: tab.library
        inPlayer: tab.inPlayer
    }

    StudioSectionTitle {
        title: qsTranslate("Studio", "预设")
    }
    Row {
        id: presets
        width: tab.width
        spacing: 8
        Repeater {
            model: vm.presetCards
            delegate: StylePresetCard {
                required property var modelData
                required property int index
                objectName: "presetCard" + index
                width: (presets.width - presets.spacing * 2) / 3
                card: modelData
                sample: vm.sampleText
                onPicked: vm.choosePreset(index)
            }
        }
    }

    StudioSectionTitle {
        objectName: "textSection"
        topPadding: 6
        title: qsTranslate("Studio", "文字")
        note: vm.textNote
    }
    AmberSegments {
        objectName: "lineSwitch"
        width: tab.width
        options: vm.lineOptions
        titles: vm.lineTitles
        disabled: vm.disabledLines
        selection: vm.activeLanguage
        onPicked: (option) => vm.editing = option
    }
    StyleRow {
        width: tab.width
        label: qsTranslate("Studio", "字体")
        // Wider than the other menus: font names are long ("Noto Sans CJK SC").
        PopupField {
            objectName: "fontMenu"
            implicitWidth: 180
            model: vm.fontEntries
            textRole: "title"
            valueRole: "name"
            selection: vm.fontName
            onChosen: (value) => vm.chooseFont(value)
        }
    }
    StyleRow {
        width: tab.width
        label: qsTranslate("Studio", "字号")
        StyleStepper {
            objectName: "sizeStepper"
            value: vm.size
            canDecrease: vm.canShrink
            canIncrease: vm.canGrow
            onStepped: (direction) => vm.stepSize(direction)
        }
    }
    StyleRow {
        width: tab.width
        label: qsTranslate("Studio", "颜色")
        Row {
            spacing: 6
            Repeater {
                model: vm.swatches
                delegate: StyleSwatch {
                    required property int index
                    objectName: "swatch" + index
                    swatch: vm.swatchColors[index]
                    selected: vm.selectedSwatch === index
                    onPicked: vm.chooseSwatch(index)
                }
            }
        }
    }
    StyleRow {
        width: tab.width
        label: qsTranslate("Studio", "加粗")
        MiniSwitch {
            objectName: "boldSwitch"
            checked: vm.bold
            onToggled: vm.setBold(checked)
        }
    }
    QuietButton {
        objectName: "copyLineButton"
        visible: vm.showsCopy
        buttonHeight: 28
        text: vm.copyTitle
        enabled: vm.copyEnabled
        onClicked: vm.copyOtherLine()
    }

    StudioSectionTitle {
        topPadding: 6
        title: qsTranslate("Studio", "双语")
    }
    AmberSegments {
        objectName: "arrangementSwitch"
        width: tab.width
        options: vm.arrangementOptions
        titles: vm.arrangementTitles
        selection: vm.arrangement
        onPicked: (option) => vm.chooseArrangement(option)
    }

    StudioSectionTitle {
        objectName: "positionSection"
        topPadding: 6
        title: qsTranslate("Studio", "位置")
        note: vm.positionNote
    }
    StyleRow {
        width: tab.width
        label: qsTranslate("Studio", "离底部")
        StyleStepper {
            objectName: "marginStepper"
            value: vm.margin
            canDecrease: vm.canLower
            canIncrease: vm.canRaise
            onStepped: (direction) => vm.stepMargin(direction)
        }
    }

    Item {
        width: tab.width
        implicitHeight: resetRow.y + resetRow.height
        Row {
            id: resetRow
            y: 8
            spacing: 10
            QuietButton {
                objectName: "resetStyleButton"
                buttonHeight: 28
                text: qsTranslate("Studio", "恢复默认样式")
                enabled: vm.resetEnabled
                onClicked: vm.resetStyle()
            }
            Text {
                objectName: "resetCaption"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.resetCaption !== ""
                text: vm.resetCaption
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 11
                color: Darkroom.textFaint
            }
        }
    }
}
