import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The plate laid over the bottom of a cover: a title with its actions, a detail line and a
// progress bar. `plate` is the card's face.plate.
Item {
    id: root
    // Made only while its card shows a plate, with the card; it reads the card's face.
    required property FilmCard card
    readonly property var face: card ? card.face : ({})
    readonly property var plate: face.plate || ({})

    implicitHeight: box.implicitHeight + 20

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.margins: 10
        implicitHeight: content.implicitHeight + 20
        radius: 8
        color: Qt.rgba(Darkroom.panel.r, Darkroom.panel.g, Darkroom.panel.b, 0.94)
        border.width: 1
        border.color: Darkroom.hairline

        Column {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 10
            spacing: 7

            // The title and the actions share a line while the whole title fits beside them;
            // a longer title keeps the line and the actions go below it.
            Flow {
                id: header
                width: parent.width
                spacing: 7
                readonly property bool actionsBelow: 13 + titleText.implicitWidth + 4 + actions.width > header.width
                Item {
                    width: header.actionsBelow ? header.width : Math.max(0, header.width - actions.width - 7)
                    height: header.actionsBelow ? titleText.implicitHeight : Math.max(titleText.implicitHeight, actions.height)
                    Rectangle {
                        id: dot
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6; height: 6; radius: 3
                        color: Darkroom.amber
                    }
                    Text {
                        id: titleText
                        objectName: "plateTitle"
                        anchors.left: dot.right
                        anchors.leftMargin: 7
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.plate.title || ""
                        color: Darkroom.text
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        HoverHandler { id: titleHover }
                        ToolTip.visible: titleHover.hovered && truncated
                        ToolTip.text: text
                    }
                }
                Row {
                    id: actions
                    spacing: 6
                    PlatePill {
                        id: browserPill
                        visible: root.plate.hasBrowserMenu === true
                        // The short form when the title does not leave room for the name.
                        title: header.width > 300 ? (root.plate.browserTitle || "") : ""
                        showsChevron: true
                        ToolTip.visible: hover.hovered
                        ToolTip.text: root.plate.menuHelp || ""
                        HoverHandler { id: hover }
                        onClicked: browserMenu.popup()
                        Menu {
                            id: browserMenu
                            MenuItem { text: root.plate.menuHeading || ""; enabled: false }
                            Instantiator {
                                model: root.plate.browsers || []
                                delegate: MenuItem {
                                    required property var modelData
                                    text: modelData.name
                                    checkable: true
                                    checked: modelData.checked
                                    onTriggered: modelData.card.chooseCookieBrowser(modelData.browser)
                                }
                                onObjectAdded: (index, object) => browserMenu.insertItem(index + 1, object)
                                onObjectRemoved: (index, object) => browserMenu.removeItem(object)
                            }
                            MenuSeparator {}
                            MenuItem { text: root.plate.menuNote || ""; enabled: false }
                        }
                    }
                    Repeater {
                        model: root.plate.buttons || []
                        Rectangle {
                            id: button
                            required property var modelData
                            required property int index
                            objectName: "plateButton" + index
                            property string text: modelData.title
                            height: 26
                            width: label.implicitWidth + 24
                            radius: 13
                            color: modelData.primary ? Darkroom.amber : "transparent"
                            border.width: modelData.primary ? 0 : 1
                            border.color: Darkroom.hairline
                            opacity: press.pressed ? 0.75 : 1
                            Text {
                                id: label
                                anchors.centerIn: parent
                                text: button.modelData.title
                                font.pixelSize: 12
                                font.bold: button.modelData.primary
                                color: button.modelData.primary ? Darkroom.onAmber : Darkroom.text
                            }
                            MouseArea {
                                id: press
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: button.modelData.card.runPlateButton(button.modelData.index)
                            }
                        }
                    }
                }
            }
            Row {
                id: detailRow
                visible: (root.plate.detail || "").length > 0
                width: parent.width
                spacing: 8
                // A reason is a sentence: read from its start, on up to three lines, cut at its end.
                Text {
                    objectName: "plateDetail"
                    anchors.verticalCenter: parent.verticalCenter
                    width: detailRow.width - (feedbackLink.visible ? feedbackLink.width + detailRow.spacing : 0)
                    text: root.plate.detail || ""
                    color: Darkroom.textSecondary
                    font.family: Darkroom.monoFontFamily
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 3
                    HoverHandler { id: detailHover }
                    ToolTip.visible: detailHover.hovered && truncated
                    ToolTip.text: text
                }
                // Opens the feedback form about the job; the report is built when clicked.
                FeedbackLink {
                    id: feedbackLink
                    objectName: visible ? "plateFeedback" : ""
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.plate.offersFeedback === true
                    title: root.plate.feedbackTitle || ""
                    report: function() { return root.card.feedbackReport() }
                }
            }
            Item {
                visible: root.plate.showsProgress === true
                width: parent.width
                height: 4
                Rectangle { anchors.fill: parent; radius: 2; color: Darkroom.hairline }
                Rectangle {
                    id: bar
                    height: parent.height
                    radius: 2
                    color: Darkroom.amber
                    width: root.plate.indeterminate ? parent.width * 0.3 : parent.width * (root.plate.progress || 0)
                    // There and back in 1.75 s, eased, in the clock's steps: the wall around it
                    // is drawn eight times a second, not at display rate.
                    readonly property real leg: 1 - Math.abs(2 * shuttle.progress - 1)
                    readonly property real eased: leg < 0.5 ? 2 * leg * leg : 1 - 2 * (1 - leg) * (1 - leg)
                    x: root.plate.indeterminate === true ? eased * parent.width * 0.7 : 0
                    StepClock {
                        id: shuttle
                        running: root.plate.indeterminate === true && root.visible && !WallMotion.reduced
                        stepsPerCycle: 14
                    }
                }
            }
        }
    }
}
