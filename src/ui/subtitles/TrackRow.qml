import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Controls.impl
import Pelko.Ui

// A plain selectable row of the subtitle popover: a badge, a title and a check mark when it
// is the current choice. A click anywhere emits clicked(); the owner decides what it selects.
T.AbstractButton {
    id: row
    property string badge
    property string badgeSymbol
    property string title
    property bool isOn

    TrackRowLook { id: look; isOn: row.isOn; hovering: hover.hovered; badgeSymbol: row.badgeSymbol }
    HoverHandler { id: hover }

    implicitWidth: 280
    implicitHeight: look.rowHeight
    leftPadding: look.leadingPadding
    rightPadding: look.trailingPadding
    topPadding: 0
    bottomPadding: 0
    font.family: Darkroom.uiFontFamily
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.checked: isOn

    background: Rectangle {
        objectName: "rowBackground"
        radius: look.cornerRadius
        color: look.background
        FocusRing { shown: row.visualFocus; shapeRadius: parent.radius; outset: 0 }
    }
    contentItem: RowLayout {
        spacing: look.spacing
        Rectangle {
            objectName: "badge"
            Layout.preferredWidth: look.badgeSize
            Layout.preferredHeight: look.badgeSize
            radius: look.badgeRadius
            color: look.badgeFill
            IconImage {
                anchors.centerIn: parent
                visible: look.showsBadgeSymbol
                source: look.showsBadgeSymbol ? Icons.source(row.badgeSymbol) : ""
                sourceSize.width: look.checkmarkSize
                sourceSize.height: look.checkmarkSize
                color: look.badgeInk
            }
            Text {
                anchors.centerIn: parent
                visible: !look.showsBadgeSymbol
                text: row.badge
                font.family: Darkroom.uiFontFamily
                font.pixelSize: look.badgeFontSize
                font.weight: Font.Bold
                color: look.badgeInk
            }
        }
        Text {
            objectName: "title"
            Layout.fillWidth: true
            Layout.rightMargin: 8 - look.spacing
            text: row.title
            elide: Text.ElideRight
            font.family: Darkroom.uiFontFamily
            font.pixelSize: look.titleFontSize
            font.weight: Font.Medium
            color: look.titleColor
        }
        IconImage {
            objectName: "checkmark"
            visible: look.showsCheckmark
            source: Icons.source("checkmark")
            sourceSize.width: look.checkmarkSize
            sourceSize.height: look.checkmarkSize
            color: look.accent
        }
    }
}
