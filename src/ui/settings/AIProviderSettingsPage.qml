pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Core
import Pelko.Ui

// The AI services pane: the provider list on the left, the chosen provider's form beside it.
Item {
    id: root
    required property AppSettings settings
    objectName: "aiProviderPage"

    AIProviderPageModel {
        id: page
        objectName: "aiProviderPageModel"
        settings: root.settings
    }
    Component.onDestruction: page.close()

    ProviderList {
        id: list
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 210
        page: page
    }
    Rectangle {
        id: divider
        anchors.left: list.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Darkroom.hairline
    }

    Flickable {
        id: detail
        objectName: "providerForm"
        anchors.left: divider.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true
        contentHeight: form.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        // A control reached with Tab below the fold scrolls into sight.
        FocusInSight { window: detail.Window.window }

        Column {
            id: form
            readonly property real side: Math.max(20, (detail.width - 600) / 2)
            x: side
            y: 8
            width: detail.width - 2 * side
            spacing: 18

            FormSection {
                width: form.width
                ProviderHeader { page: page }
            }

            FormSection {
                width: form.width
                title: page.label("connection")

                FormRow {
                    first: true
                    title: page.addressTitles.length > 0 ? page.label("address") : "Base URL"
                    note: page.addressNote
                    Column {
                        width: parent.width
                        spacing: 6
                        SettingsPicker {
                            id: address
                            objectName: "addressPicker"
                            visible: page.addressTitles.length > 0
                            width: parent.width
                            implicitHeight: 28
                            model: page.addressTitles
                            currentIndex: page.addressIndex
                            onActivated: (index) => page.chooseAddress(index)
                            font.pixelSize: 13
                        }
                        SettingsField {
                            objectName: "baseURLField"
                            visible: page.showsAddressField
                            width: parent.width
                            placeholderText: page.baseURLPlaceholder
                            text: page.baseURL
                            onTextEdited: page.baseURL = text
                            Accessible.name: "Base URL"
                        }
                        Label {
                            objectName: "cleartextWarning"
                            visible: text !== ""
                            width: parent.width
                            text: page.cleartextWarning
                            wrapMode: Text.Wrap
                            font.pixelSize: 11
                            color: Darkroom.coral
                        }
                    }
                }

                APIKeyField {
                    visible: page.showsKeyField
                    height: visible ? implicitHeight : 0
                    page: page
                }

                ModelField { page: page }

                FormRow {
                    visible: page.showsReasoning
                    height: visible ? implicitHeight : 0
                    title: page.label("reasoning")
                    note: page.label("reasoningNote")
                    SettingsPicker {
                        objectName: "reasoningPicker"
                        width: Math.min(parent.width, 160)
                        anchors.right: parent.right
                        implicitHeight: 28
                        model: page.reasoningTitles
                        currentIndex: page.reasoningIndex
                        onActivated: (index) => page.reasoningIndex = index
                        font.pixelSize: 13
                    }
                }

                FormRow {
                    title: page.label("concurrency")
                    note: page.label("concurrencyNote")
                    tip: page.label("concurrencyTip")
                    Row {
                        anchors.right: parent.right
                        spacing: 6
                        Label {
                            objectName: "concurrencyValue"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.concurrency
                            font.family: Darkroom.monoFontFamily
                            font.pixelSize: 13
                            color: Darkroom.text
                        }
                        SpinBox {
                            objectName: "concurrencyStepper"
                            from: 1
                            to: 32
                            value: page.concurrency
                            editable: false
                            implicitHeight: 28
                            implicitWidth: 84
                            onValueModified: page.concurrency = value
                            contentItem: Item {}
                            // The arrows step it while it holds the focus (its empty content item has it).
                            FocusRing { shown: parent.activeFocus; shapeRadius: 2 }
                        }
                    }
                }

                FormRow {
                    title: page.label("connection")
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        SteppedBusyIndicator {
                            objectName: "testRunning"
                            // Its dots take the palette's dark role, a hairline beside the ground.
                            palette.dark: Darkroom.textSecondary
                            padding: 0 // the style's padding would leave a ring of 6 px in 18
                            visible: page.testStatus === "running"
                            running: visible
                            width: 18
                            height: 18
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            objectName: "testStatus"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: page.testStatus === "success" || page.testStatus === "failure"
                            text: page.testStatus === "success" ? "✓ " + page.label("available")
                                                                  : "✕ " + page.label("failed")
                            font.pixelSize: 13
                            color: page.testStatus === "success" ? Darkroom.green : Darkroom.coral
                            ToolTip.visible: testHover.hovered && page.testMessage !== ""
                            ToolTip.text: page.testMessage
                            HoverHandler { id: testHover }
                        }
                        QuietButton {
                            objectName: "testButton"
                            text: page.label("test")
                            enabled: page.canTest
                            onClicked: page.runTest()
                        }
                    }
                }
            }

            HeadersSection {
                width: form.width
                page: page
            }
        }
    }
}
