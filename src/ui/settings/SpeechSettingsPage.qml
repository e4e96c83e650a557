pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Core
import Pelko.Ui

// The speech pane: the models by engine, each with its state and actions, and the download
// source.
Flickable {
    id: root
    required property AppSettings settings
    property SpeechModelStore models: null
    objectName: "speechPage"
    clip: true
    contentHeight: form.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    // A control reached with Tab below or above the fold scrolls into sight.
    FocusInSight { window: root.Window.window }

    SpeechPageModel {
        id: page
        objectName: "speechPageModel"
        settings: root.settings
        models: root.models
    }
    Component.onCompleted: page.refresh()

    component RatingDots: Row {
        id: dots
        property string label
        property int value
        property string spoken
        spacing: 4
        Accessible.name: spoken
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: dots.label
            font.pixelSize: 11
            color: Darkroom.textSecondary
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Repeater {
                model: 5
                delegate: Rectangle {
                    required property int index
                    width: 5
                    height: 5
                    radius: 2.5
                    color: index < dots.value ? Darkroom.textSecondary : Darkroom.hairline
                }
            }
        }
    }

    Column {
        id: form
        x: 24
        y: 8
        width: root.width - 48
        spacing: 18

        Repeater {
            model: page.sections
            delegate: FormSection {
                id: section
                required property var modelData
                objectName: "speechSection_" + modelData.title
                width: form.width
                title: modelData.title
                footer: modelData.footer
                footerColor: modelData.footerIsError ? Darkroom.coral : Darkroom.textTertiary

                Repeater {
                    model: section.modelData.rows
                    // A row lives as long as its model: a progress report changes only `entry`.
                    delegate: Item {
                        id: row
                        required property var entry
                        required property int index
                        readonly property string state_: entry.state
                        objectName: "modelRow_" + entry.id
                        width: parent ? parent.width : 0
                        height: Math.max(texts.implicitHeight, 28) + 16

                        Rectangle {
                            visible: row.index > 0
                            width: parent.width
                            height: 1
                            color: Darkroom.hairline
                        }
                        AbstractButton {
                            id: chooser
                            objectName: "choose"
                            width: 20
                            height: 20
                            y: 10
                            focusPolicy: Qt.TabFocus
                            hoverEnabled: true
                            Accessible.name: page.label("use")
                            onClicked: page.choose(row.entry.id)
                            background: Item {}
                            contentItem: Rectangle {
                                FocusRing { shown: chooser.visualFocus; shapeRadius: parent.radius }
                                radius: width / 2
                                color: row.entry.chosen ? Darkroom.amber : "transparent"
                                border.width: row.entry.chosen ? 0 : 1.5
                                border.color: Darkroom.textSecondary
                                IconImage {
                                    visible: row.entry.chosen
                                    anchors.centerIn: parent
                                    width: 12
                                    height: 12
                                    source: Icons.source("checkmark")
                                    sourceSize.width: 12
                                    sourceSize.height: 12
                                    color: Darkroom.onAmber
                                }
                            }
                            ToolTip.visible: hovered
                            ToolTip.text: page.label("use")
                        }
                        Column {
                            id: texts
                            x: 32
                            y: 8
                            width: row.width - x - controls.width - 12
                            spacing: 3
                            Row {
                                spacing: 6
                                Text {
                                    text: row.entry.name
                                    font.pixelSize: 13
                                    font.weight: row.entry.chosen ? Font.DemiBold : Font.Normal
                                    color: Darkroom.text
                                }
                                Rectangle {
                                    visible: row.entry.recommended
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: recommended.implicitWidth + 10
                                    height: recommended.implicitHeight + 2
                                    radius: height / 2
                                    color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.18)
                                    Text { id: recommended; anchors.centerIn: parent; text: page.label("recommended"); font.pixelSize: 10; font.weight: Font.DemiBold; color: Darkroom.amber }
                                }
                                Rectangle {
                                    visible: row.entry.speakers
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: speakers.implicitWidth + 10
                                    height: speakers.implicitHeight + 2
                                    radius: height / 2
                                    color: Qt.rgba(Darkroom.textSecondary.r, Darkroom.textSecondary.g, Darkroom.textSecondary.b, 0.18)
                                    Text { id: speakers; anchors.centerIn: parent; text: page.label("speakers"); font.pixelSize: 10; font.weight: Font.DemiBold; color: Darkroom.textSecondary }
                                }
                            }
                            Text {
                                width: parent.width
                                text: row.entry.summary
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                color: Darkroom.textSecondary
                            }
                            Row {
                                visible: row.state_ === "downloading" || row.state_ === "paused"
                                spacing: 8
                                ProgressBar {
                                    objectName: "modelProgress"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(240, texts.width * 0.5)
                                    height: 4
                                    from: 0
                                    to: 1
                                    value: row.entry.progress
                                    background: Rectangle { radius: 2; color: Darkroom.hairline }
                                    contentItem: Item {
                                        Rectangle {
                                            objectName: "modelProgressFill"
                                            width: parent.width * row.entry.progress
                                            height: parent.height
                                            radius: 2
                                            color: Darkroom.amber
                                        }
                                    }
                                }
                                Text {
                                    objectName: "progressText"
                                    text: row.entry.progressText
                                    font.pixelSize: 11
                                    font.family: Darkroom.monoFontFamily
                                    color: Darkroom.textSecondary
                                }
                            }
                            Row {
                                visible: row.state_ === "installed" || row.state_ === "missing"
                                spacing: 14
                                RatingDots { label: page.label("speed"); value: row.entry.speed; spoken: row.entry.speedLabel }
                                RatingDots { label: page.label("accuracy"); value: row.entry.accuracy; spoken: row.entry.accuracyLabel }
                                Text { text: row.entry.progressText; font.pixelSize: 11; color: Darkroom.textSecondary }
                            }
                        }
                        Row {
                            id: controls
                            anchors.right: parent.right
                            y: 8
                            spacing: 8
                            Text {
                                visible: row.state_ === "downloading"
                                anchors.verticalCenter: parent.verticalCenter
                                objectName: "percent"
                                text: row.entry.percentText
                                font.pixelSize: 11
                                font.family: Darkroom.monoFontFamily
                                color: Darkroom.textSecondary
                            }
                            Text {
                                visible: row.state_ === "installed"
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.label("installed")
                                font.pixelSize: 11
                                color: Darkroom.textSecondary
                            }
                            QuietButton {
                                objectName: "rowAction"
                                visible: row.state_ === "downloading" || (row.state_ !== "installed" && row.entry.canDownload)
                                text: row.state_ === "downloading" ? page.label("pause")
                                      : row.state_ === "paused" ? page.label("resume") : page.label("download")
                                onClicked: {
                                    if (row.state_ === "downloading")
                                        page.pause(row.entry.id)
                                    else
                                        page.download(row.entry.id)
                                }
                            }
                            QuietButton {
                                objectName: "rowRemove"
                                visible: row.state_ === "installed" || row.state_ === "paused"
                                destructive: true
                                text: row.state_ === "installed" ? page.label("delete") : page.label("discard")
                                onClicked: {
                                    if (row.state_ === "installed")
                                        page.askToDelete(row.entry.id)
                                    else
                                        page.discardPartial(row.entry.id)
                                }
                            }
                        }
                    }
                }
            }
        }

        FormSection {
            width: form.width
            footer: page.sourceFooter
            FormRow {
                first: true
                title: page.label("source")
                Column {
                    width: parent.width
                    spacing: 6
                    SettingsPicker {
                        objectName: "sourcePicker"
                        anchors.right: parent.right
                        width: Math.min(parent.width, 200)
                        implicitHeight: 28
                        model: page.sourceTitles
                        currentIndex: page.sourceIndex
                        onActivated: (index) => page.sourceIndex = index
                        font.pixelSize: 13
                    }
                    SettingsField {
                        objectName: "sourceField"
                        visible: page.showsSourceField
                        width: parent.width
                        placeholderText: page.label("address")
                        text: page.source
                        onTextEdited: page.source = text
                    }
                }
            }
        }
    }

    // Deleting a downloaded model asks first. Return deletes, as the question's own button;
    // Escape keeps the model.
    Dialog {
        id: confirm
        objectName: "deleteQuestion"
        anchors.centerIn: parent
        modal: true
        visible: page.deleteQuestion !== ""
        width: Math.min(420, root.width - 40)
        focus: true
        onRejected: page.cancelDelete()
        onAccepted: page.confirmDelete()
        background: Rectangle { radius: 10; color: Darkroom.raised; border.width: 1; border.color: Darkroom.hairline }
        contentItem: Item {
            // No id inside: the content item is deferred.
            implicitHeight: children[0].implicitHeight
            focus: true
            Keys.onReturnPressed: confirm.accept()
            Keys.onEnterPressed: confirm.accept()
            Text {
                width: parent.width
                text: page.deleteQuestion
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Darkroom.text
            }
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            padding: 12
            spacing: 8
            QuietButton {
                objectName: "confirmDelete"
                destructive: true
                text: page.label("delete")
                onClicked: confirm.accept()
            }
            QuietButton {
                objectName: "cancelDelete"
                text: page.label("cancel")
                onClicked: confirm.reject()
            }
        }
    }
}
