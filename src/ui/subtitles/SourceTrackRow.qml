import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The row of one subtitle track: badge, title, status line, the bar while work runs, and the
// trailing controls of its status. It holds nothing but its hover; every click is a signal
// the owner maps to its operation (clicked selects, the others are named after their control).
T.AbstractButton {
    id: row
    property string badge
    property string title
    property bool isOn
    property bool canRedo
    property bool canReveal
    property bool canDelete
    property bool hasTrack
    property int statusKind: SourceTrackRowLook.Source
    property string statusText
    property bool hasFraction
    property real fraction
    property bool hasStatusAction
    property string actionTitle
    property string actionSymbol
    property bool hasBilingual
    property bool bilingualOn
    property string originalName

    signal redoRequested()
    signal revealRequested()
    signal deleteRequested()
    signal stopRequested()
    signal statusActionTriggered()
    signal bilingualToggled()

    SourceTrackRowLook {
        id: look
        isOn: row.isOn
        hovering: hover.hovered || moreMenu.visible
        statusKind: row.statusKind
        statusText: row.statusText
        hasStatusAction: row.hasStatusAction
        canRedo: row.canRedo
        hasBilingual: row.hasBilingual
        canReveal: row.canReveal
        canDelete: row.canDelete
        hasTrack: row.hasTrack
    }
    HoverHandler { id: hover }

    implicitWidth: 320
    implicitHeight: look.rowHeight
    leftPadding: look.leadingPadding
    rightPadding: look.trailingPadding
    topPadding: 0
    bottomPadding: 0
    font.family: Darkroom.uiFontFamily
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.description: statusText
    Accessible.checked: isOn

    background: Rectangle {
        objectName: "rowBackground"
        radius: look.cornerRadius
        color: look.background
        FocusRing { shown: row.visualFocus; shapeRadius: parent.radius; outset: 0 }
    }
    // Plain children, not the deferred contentItem: the trailing controls carry ids.
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: row.leftPadding
        anchors.rightMargin: row.rightPadding
        spacing: look.spacing
        Rectangle {
            objectName: "badge"
            Layout.preferredWidth: look.badgeSize
            Layout.preferredHeight: look.badgeSize
            radius: look.badgeRadius
            color: look.badgeFill
            Text {
                anchors.centerIn: parent
                text: row.badge
                font.family: Darkroom.uiFontFamily
                font.pixelSize: look.badgeFontSize
                font.weight: Font.Bold
                color: look.badgeInk
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Darkroom.uiFontFamily
                font.pixelSize: look.titleFontSize
                font.weight: Font.Medium
                color: look.titleColor
            }
            Text {
                objectName: "statusLine"
                Layout.fillWidth: true
                visible: look.showsStatusLine
                text: row.statusText
                elide: Text.ElideRight
                wrapMode: look.statusLineCount > 1 ? Text.Wrap : Text.NoWrap
                maximumLineCount: look.statusLineCount
                font.family: Darkroom.uiFontFamily
                font.pixelSize: look.statusFontSize
                color: look.statusColor
                HoverHandler { id: statusHover }
                ToolTip.visible: statusHover.hovered && truncated
                ToolTip.text: row.statusText
            }
            TrackProgressBar {
                objectName: "progressBar"
                Layout.fillWidth: true
                visible: look.showsProgressBar
                hasFraction: row.hasFraction
                fraction: row.fraction
            }
        }
        Row {
            objectName: "trailing"
            Layout.alignment: Qt.AlignVCenter
            spacing: 6

            Row {
                visible: look.showsRedoControls
                spacing: 2
                T.AbstractButton {
                    id: redoButton
                    objectName: "redoButton"
                    width: look.controlSize
                    height: look.controlSize
                    HoverHandler { id: redoHover }
                    ToolTip.visible: redoHover.hovered
                    ToolTip.text: look.redoTooltip
                    Accessible.name: look.redoTooltip
                    background: Rectangle {
                        radius: 6
                        color: look.controlFill
                        FocusRing { shown: redoButton.visualFocus; shapeRadius: parent.radius; outset: 1 }
                    }
                    contentItem: Item {
                        IconImage {
                            anchors.centerIn: parent
                            source: Icons.source("arrow.clockwise")
                            sourceSize.width: look.redoSymbolSize
                            sourceSize.height: look.redoSymbolSize
                            color: look.titleColor
                        }
                    }
                    onClicked: row.redoRequested()
                }
                T.AbstractButton {
                    id: moreButton
                    objectName: "moreButton"
                    width: look.controlSize
                    height: look.controlSize
                    HoverHandler { id: moreHover }
                    ToolTip.visible: moreHover.hovered && !moreMenu.visible
                    ToolTip.text: look.moreTooltip
                    Accessible.name: look.moreTooltip
                    background: Item {
                        FocusRing { shown: moreButton.visualFocus; shapeRadius: 6; outset: 1 }
                    }
                    contentItem: Item {
                        IconImage {
                            anchors.centerIn: parent
                            source: Icons.source("ellipsis")
                            sourceSize.width: look.redoSymbolSize
                            sourceSize.height: look.redoSymbolSize
                            color: look.titleColor
                        }
                    }
                    onClicked: moreMenu.popup(moreButton, 0, moreButton.height)
                    DarkroomMenu {
                        id: moreMenu
                        objectName: "moreMenu"
                        MenuItem {
                            objectName: "revealItem"
                            text: look.revealTitle
                            visible: look.showsRevealItem
                            height: visible ? implicitHeight : 0
                            onTriggered: row.revealRequested()
                        }
                        MenuSeparator {
                            objectName: "deleteDivider"
                            visible: look.showsDeleteItem
                            height: visible ? implicitHeight : 0
                        }
                        MenuItem {
                            objectName: "deleteItem"
                            text: look.deleteTitle
                            visible: look.showsDeleteItem
                            height: visible ? implicitHeight : 0
                            // Coral while it can be used; dimmed like any other entry when not.
                            palette.active.windowText: Darkroom.coral
                            palette.inactive.windowText: Darkroom.coral
                            onTriggered: row.deleteRequested()
                        }
                    }
                }
            }
            Item {
                objectName: "checkmark"
                visible: look.showsCheckmark
                width: look.controlSize
                height: look.controlSize
                IconImage {
                    anchors.centerIn: parent
                    source: Icons.source("checkmark")
                    sourceSize.width: look.checkmarkSize
                    sourceSize.height: look.checkmarkSize
                    color: look.accent
                }
            }
            BilingualChip {
                objectName: "bilingualChip"
                visible: look.showsChip
                anchors.verticalCenter: parent.verticalCenter
                isOn: row.bilingualOn
                originalName: row.originalName
                onClicked: row.bilingualToggled()
            }
            T.AbstractButton {
                id: stopButton
                objectName: "stopButton"
                visible: look.showsStop
                width: look.controlSize
                height: look.controlSize
                HoverHandler { id: stopHover }
                ToolTip.visible: stopHover.hovered
                ToolTip.text: look.stopTooltip
                Accessible.name: look.stopTooltip
                background: Item {
                    FocusRing { shown: stopButton.visualFocus; shapeRadius: 6; outset: 1 }
                }
                contentItem: Item {
                    IconImage {
                        anchors.centerIn: parent
                        source: Icons.source("stop.fill")
                        sourceSize.width: look.stopSymbolSize
                        sourceSize.height: look.stopSymbolSize
                        color: look.stopInk
                    }
                }
                onClicked: row.stopRequested()
            }
            T.AbstractButton {
                id: pill
                objectName: "actionPill"
                visible: look.showsActionPill
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: look.pillHeight
                implicitWidth: Math.ceil(implicitContentWidth) + leftPadding + rightPadding
                leftPadding: look.pillPadding(row.actionSymbol.length > 0)
                rightPadding: leftPadding
                topPadding: 0
                bottomPadding: 0
                font.family: Darkroom.uiFontFamily
                font.pixelSize: look.pillFontSize
                font.weight: Font.Medium
                Accessible.name: row.actionTitle
                background: Rectangle {
                    radius: height / 2
                    color: look.pillFill
                    FocusRing { shown: pill.visualFocus; shapeRadius: parent.radius; outset: 1 }
                }
                contentItem: IconLabel {
                    spacing: 4
                    text: row.actionTitle
                    font: pill.font
                    color: look.pillInk
                    icon.source: row.actionSymbol.length > 0 ? Icons.source(row.actionSymbol) : ""
                    icon.color: look.pillInk
                    icon.width: look.pillSymbolSize
                    icon.height: look.pillSymbolSize
                }
                onClicked: row.statusActionTriggered()
            }
        }
    }
}
