pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The providers in three sections, each row with its tile, its name and a green dot while
// the provider is enabled. One stop of Tab: the arrow keys choose the row above or below, as in
// a sidebar, and the chosen row shows the focus ring.
Flickable {
    id: list
    required property AIProviderPageModel page
    objectName: "providerList"
    clip: true
    contentHeight: rows.implicitHeight + 16
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    activeFocusOnTab: true
    Keys.onUpPressed: list.page.stepProvider(-1)
    Keys.onDownPressed: list.page.stepProvider(1)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
            list.page.stepProvider(event.key === Qt.Key_Home ? -1000 : 1000)
            event.accepted = true
        }
    }
    FocusInSight { id: inSight }

    Column {
        id: rows
        x: 8
        y: 8
        width: list.width - 16
        spacing: 1
        Repeater {
            model: list.page.providerRows
            delegate: Item {
                id: entry
                required property var modelData
                required property int index
                readonly property bool heading: modelData.kind === "heading"
                objectName: heading ? "providerHeading" + index : "providerRow_" + modelData.id
                width: rows.width
                height: heading ? 30 : 34
                Label {
                    visible: entry.heading
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 4
                    leftPadding: 6
                    text: entry.modelData.title
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Darkroom.textTertiary
                }
                // The chosen row shows in sight whenever the keys choose it.
                Component.onCompleted: if (entry.modelData.selected === true && list.activeFocus) inSight.bringIntoSight(entry)
                Rectangle {
                    visible: !entry.heading
                    anchors.fill: parent
                    radius: 7
                    FocusRing {
                        objectName: "providerFocusRing"
                        shown: entry.modelData.selected === true && list.activeFocus
                        shapeRadius: parent.radius
                        outset: 0
                    }
                    color: entry.modelData.selected ? Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.16)
                                                    : (hover.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent")
                }
                Row {
                    visible: !entry.heading
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 8
                    spacing: 8
                    ProviderIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 24
                        monogram: entry.heading ? "" : entry.modelData.monogram
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24 - 8 - 8 - 7 - 4
                        text: entry.modelData.title
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.weight: entry.modelData.selected ? Font.DemiBold : Font.Normal
                        color: Darkroom.text
                    }
                    Rectangle {
                        objectName: "enabledDot"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !entry.heading && entry.modelData.enabled
                        width: 7
                        height: 7
                        radius: 3.5
                        color: Darkroom.green
                        ToolTip.visible: dotHover.hovered
                        ToolTip.text: list.page.label("enabled")
                        HoverHandler { id: dotHover }
                    }
                }
                HoverHandler { id: hover; enabled: !entry.heading }
                TapHandler {
                    enabled: !entry.heading
                    onTapped: list.page.provider = entry.modelData.id
                }
            }
        }
    }
}
