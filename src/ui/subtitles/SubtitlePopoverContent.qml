pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Pelko.Ui

// The subtitle popover, top to bottom: the title and the off row (player), the original
// group, the translated group with its add entry, and the size and speaker rows (player).
ColumnLayout {
    id: content
    required property SubtitlePopover popover
    readonly property SubtitlePopover vm: popover
    readonly property var labels: popover.labels
    spacing: 0
    SubtitlePopoverLook { id: look; studio: !content.vm.isPlayer }
    width: look.width

    Text {
        objectName: "subtitlePopoverTitle"
        visible: content.vm.isPlayer
        Layout.fillWidth: true
        Layout.preferredHeight: look.titleHeight
        Layout.leftMargin: look.sideInset
        Layout.rightMargin: look.sideInset
        verticalAlignment: Text.AlignVCenter
        text: content.labels.title
        color: Darkroom.text
        font.family: Darkroom.uiFontFamily
        font.pixelSize: look.titleFontSize
        font.weight: Font.DemiBold
    }
    TrackRow {
        objectName: "subtitleOffRow"
        visible: content.vm.isPlayer
        Layout.fillWidth: true
        Layout.leftMargin: look.groupInset
        Layout.rightMargin: look.groupInset
        badgeSymbol: "nosign"
        title: content.labels.off
        isOn: content.vm.offIsOn
        onClicked: content.vm.turnOff()
    }

    // The original group.
    SubtitleGroupHeader {
        visible: content.vm.showsOriginalGroup
        title: content.labels.originalGroup
        caption: content.labels.originalCaption
    }
    ColumnLayout {
        visible: content.vm.showsOriginalGroup
        Layout.fillWidth: true
        Layout.leftMargin: look.groupInset
        Layout.rightMargin: look.groupInset
        spacing: look.rowSpacing
        SubtitleEntryRow {
            objectName: "recognizeOriginalEntry"
            visible: content.vm.showsRecognizeEntry
            Layout.fillWidth: true
            symbol: "waveform.badge.mic"
            text: content.labels.recognizeOriginal
            chevron: content.vm.expanded === "recognize-original" ? "chevron.up" : "chevron.down"
            onClicked: content.vm.toggleExpanded("recognize-original")
        }
        SubtitlePanel {
            visible: content.vm.showsRecognizeEntry
            Layout.fillWidth: true
            popover: content.vm
            key: "recognize-original"
        }
        SubtitleTrackRow {
            visible: !content.vm.showsRecognizeEntry && content.vm.originalRow.token !== undefined
            Layout.fillWidth: true
            popover: content.vm
            row: content.vm.originalRow
        }
    }

    // The translated group.
    SubtitleGroupHeader {
        visible: content.vm.showsTranslatedGroup
        title: content.labels.translatedGroup
        caption: content.labels.translatedCaption
    }
    ColumnLayout {
        visible: content.vm.showsTranslatedGroup
        Layout.fillWidth: true
        Layout.leftMargin: look.groupInset
        Layout.rightMargin: look.groupInset
        spacing: look.rowSpacing
        Repeater {
            model: content.vm.translationRows
            SubtitleTrackRow {
                required property var modelData
                Layout.fillWidth: true
                popover: content.vm
                row: modelData
            }
        }
        SubtitleEntryRow {
            id: addEntry
            objectName: "addTranslationEntry"
            visible: content.vm.showsAddTranslation && content.vm.isPlayer
            Layout.fillWidth: true
            symbol: "plus"
            text: content.labels.addTranslation
            chevron: "chevron.up.chevron.down"
            onClicked: addMenu.popup(addEntry, 0, addEntry.height)
            AddTranslationMenu {
                id: addMenu
                popover: content.vm
            }
        }
        SubtitleEntryRow {
            objectName: "newTranslationEntry"
            visible: content.vm.showsAddTranslation && !content.vm.isPlayer
            Layout.fillWidth: true
            symbol: "plus"
            text: content.labels.newTranslation
            chevron: content.vm.expanded === "new-translation" ? "chevron.up" : "chevron.down"
            onClicked: content.vm.toggleExpanded("new-translation")
        }
        SubtitlePanel {
            visible: !content.vm.isPlayer && content.vm.showsAddTranslation
            Layout.fillWidth: true
            popover: content.vm
            key: "new-translation"
        }
        SmartTranslationRow {
            objectName: "smartTranslationRow"
            visible: content.vm.showsSmartTranslationRow
            Layout.fillWidth: true
            isOn: content.vm.smartTranslation
            onToggled: (on) => content.vm.smartTranslation = on
            onInfoRequested: content.vm.showSmartTranslationInfo()
        }
    }

    // The footer.
    Rectangle {
        visible: content.vm.isPlayer
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        Layout.topMargin: look.dividerTop
        Layout.leftMargin: look.sideInset
        Layout.rightMargin: look.sideInset
        color: Darkroom.hairline
    }
    RowLayout {
        visible: content.vm.isPlayer
        Layout.fillWidth: true
        Layout.topMargin: look.sizeRowTop
        Layout.leftMargin: look.sideInset
        Layout.rightMargin: look.sideInset
        Text {
            Layout.fillWidth: true
            text: content.labels.size
            color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, look.footerLabelOpacity)
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.footerFontSize
        }
        SizeGlyphPicker {
            selection: content.vm.subtitleSize
            onChosen: (size) => content.vm.subtitleSize = size
        }
    }
    RowLayout {
        objectName: "speakerRow"
        visible: content.vm.showsSpeakerRow
        Layout.fillWidth: true
        Layout.preferredHeight: look.speakerRowHeight
        Layout.leftMargin: look.sideInset
        Layout.rightMargin: look.sideInset
        spacing: look.speakerSpacing
        Text {
            text: content.labels.speakers
            color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, look.footerLabelOpacity)
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.footerFontSize
        }
        Text {
            Layout.fillWidth: true
            text: content.vm.speakerCountText
            color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, look.speakerCountOpacity)
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.footerFontSize
        }
        MiniSwitch {
            checked: content.vm.showsSpeakerNames
            onToggled: content.vm.showsSpeakerNames = checked
        }
    }
}
