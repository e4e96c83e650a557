pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelko.Ui

// The film's facts under the toolbar's information button.
Popup {
    id: panel
    objectName: "filmInfo"
    required property PlayerWindowModel vm
    width: 360
    padding: 16
    // As the subtitle popover: its own keys while open, and its button closes it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: Rectangle {
        color: Darkroom.panel
        border.color: Darkroom.hairline
        radius: 10
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14
        ColumnLayout {
            spacing: 6
            Text {
                objectName: "filmInfoMeta"
                text: panel.vm.film.infoMetaLine
                color: Darkroom.textSecondary
                font.pixelSize: 11
                font.family: "monospace"
                font.letterSpacing: 1.2
            }
            Text {
                Layout.fillWidth: true
                text: panel.vm.title
                color: Darkroom.text
                font.pixelSize: 16
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
        Repeater {
            model: panel.vm.film.infoFacts
            RowLayout {
                id: fact
                required property var modelData
                Layout.fillWidth: true
                spacing: 18
                Text {
                    Layout.preferredWidth: 44
                    text: fact.modelData.label
                    color: Darkroom.textSecondary
                    font.pixelSize: 13
                }
                Text {
                    Layout.fillWidth: true
                    text: fact.modelData.value
                    elide: Text.ElideMiddle
                    color: fact.modelData.warning ? Darkroom.coral
                         : fact.modelData.link.toString() !== "" ? Darkroom.amber : Darkroom.text
                    font.pixelSize: 13
                    MouseArea {
                        anchors.fill: parent
                        enabled: fact.modelData.link.toString() !== ""
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: panel.vm.film.openSource(fact.modelData.link)
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Darkroom.hairline
        }
        RowLayout {
            spacing: 8
            Button {
                text: qsTranslate("Player", "在文件管理器中显示")
                onClicked: panel.vm.film.revealFilm()
            }
            Button {
                id: moreButton
                objectName: "infoMoreButton"
                text: "⋯"
                ToolTip.visible: hovered
                ToolTip.text: qsTranslate("Player", "更多")
                onClicked: more.open()
                Menu {
                    id: more
                    objectName: "infoMoreMenu"
                    // Hangs from the button, right edges flush, so it stays inside the panel's side
                    // of the window rather than being pushed off to wherever it fits.
                    x: moreButton.width - width
                    y: moreButton.height + 2
                    MenuItem {
                        objectName: "infoCopyIntoLibrary"
                        visible: panel.vm.film.showsCopyIntoLibrary
                        height: visible ? implicitHeight : 0
                        text: panel.vm.film.copyIntoLibraryText
                        enabled: panel.vm.film.canCopyIntoLibrary && panel.vm.film.canUseLibraryActions
                        onTriggered: panel.vm.film.copyIntoLibrary()
                    }
                    MenuItem {
                        objectName: "infoRelocate"
                        visible: panel.vm.film.showsRelocate
                        height: visible ? implicitHeight : 0
                        text: panel.vm.film.relocateText
                        enabled: panel.vm.film.canUseLibraryActions
                        onTriggered: panel.vm.film.relocateOriginal()
                    }
                    MenuSeparator {
                        visible: panel.vm.film.showsCopyIntoLibrary || panel.vm.film.showsRelocate
                        height: visible ? implicitHeight : 0
                    }
                    Menu {
                        id: regenerateMenu
                        objectName: "infoRegenerate"
                        title: panel.vm.film.regenerateTitle
                        // Wide enough for the reason a build cannot regenerate, when it shows.
                        width: Math.max(implicitWidth, regenerateUnavailable.visible
                                        ? regenerateUnavailable.implicitWidth + leftPadding + rightPadding : 0)
                        // Opens in a build that cannot recognise, to say why.
                        enabled: panel.vm.film.canRegenerate || panel.vm.film.regenerateUnavailableText !== ""
                        MenuItem {
                            objectName: "regenerateAuto"
                            enabled: panel.vm.film.canRegenerate
                            text: panel.vm.film.regenerateAutoText
                            onTriggered: panel.vm.film.regenerateSubtitles("auto")
                        }
                        MenuSeparator {}
                        MenuItem {
                            text: panel.vm.film.regenerateSectionTitle
                            enabled: false
                        }
                        Instantiator {
                            model: panel.vm.film.spokenLanguages
                            delegate: MenuItem {
                                required property var modelData
                                text: modelData.label
                                enabled: panel.vm.film.canRegenerate
                                onTriggered: panel.vm.film.regenerateSubtitles(modelData.code)
                            }
                            onObjectAdded: (index, object) => regenerateMenu.insertItem(index + 3, object)
                            onObjectRemoved: (index, object) => regenerateMenu.removeItem(object)
                        }
                        MenuSeparator {
                            visible: panel.vm.film.regenerateUnavailableText !== ""
                            height: visible ? implicitHeight : 0
                        }
                        MenuItem {
                            id: regenerateUnavailable
                            objectName: "regenerateUnavailable"
                            visible: text !== ""
                            height: visible ? implicitHeight : 0
                            enabled: false
                            text: panel.vm.film.regenerateUnavailableText
                        }
                    }
                    Menu {
                        id: tracksMenu
                        objectName: "infoDeleteTracks"
                        title: qsTranslate("Player", "删除字幕")
                        enabled: panel.vm.film.deleteTrackItems.length > 0 && panel.vm.alerts !== null
                        Instantiator {
                            model: panel.vm.film.deleteTrackItems
                            delegate: MenuItem {
                                required property var modelData
                                text: modelData.label
                                palette.active.windowText: Darkroom.coral
                                palette.inactive.windowText: Darkroom.coral
                                onTriggered: panel.vm.film.deleteTrack(modelData.id)
                            }
                            onObjectAdded: (index, object) => tracksMenu.insertItem(index, object)
                            onObjectRemoved: (index, object) => tracksMenu.removeItem(object)
                        }
                    }
                    MenuSeparator {}
                    MenuItem {
                        objectName: "infoDeleteFilm"
                        text: qsTranslate("Player", "删除影片…")
                        enabled: panel.vm.film.canDelete
                        palette.active.windowText: Darkroom.coral
                        palette.inactive.windowText: Darkroom.coral
                        onTriggered: panel.vm.film.deleteFilm()
                    }
                }
            }
        }
    }
}
