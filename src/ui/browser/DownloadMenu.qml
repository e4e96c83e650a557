import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The download menu of a page with several videos: the number, a row per video with its
// preview, title and duration, and the entry that takes them all.
Popup {
    id: popup
    required property DownloadMenuModel menu
    objectName: "downloadMenu"
    // Ctrl+L while the menu holds the keys: the page's address field wants them.
    signal addressWanted()
    function takesAddressKey(event) {
        if (event.key === Qt.Key_L && (event.modifiers & Qt.ControlModifier)) {
            event.accepted = true
            popup.addressWanted()
        }
    }
    visible: menu.visible
    onClosed: menu.visible = false
    onOpened: rows.forceActiveFocus()
    padding: 6
    width: 300
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: Darkroom.raised
        radius: 8
        border.width: 1
        border.color: Darkroom.hairline
    }

    Column {
        width: popup.availableWidth
        spacing: 2
        Label {
            leftPadding: 8
            topPadding: 2
            bottomPadding: 4
            text: popup.menu.header
            font.family: Darkroom.uiFontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Darkroom.textTertiary
        }
        ListView {
            id: rows
            objectName: "downloadMenuRows"
            width: parent.width
            height: Math.min(contentHeight, 44 * 8)
            clip: true
            model: popup.menu
            keyNavigationEnabled: true
            currentIndex: 0
            Keys.onReturnPressed: popup.menu.pick(currentIndex)
            Keys.onEnterPressed: popup.menu.pick(currentIndex)
            Keys.onPressed: (event) => popup.takesAddressKey(event)
            // Past the last row the arrow goes on to the entry that takes them all.
            Keys.onDownPressed: (event) => {
                if (currentIndex < count - 1)
                    incrementCurrentIndex()
                else if (popup.menu.offersAll)
                    all.forceActiveFocus()
            }
            delegate: DownloadMenuRow {}
        }
        Rectangle {
            visible: popup.menu.offersAll
            width: parent.width
            height: 1
            color: Darkroom.hairline
        }
        Rectangle {
            id: all
            objectName: "downloadMenuAll"
            visible: popup.menu.offersAll
            width: parent.width
            height: 32
            radius: 5
            color: allHover.hovered || activeFocus ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
            Keys.onReturnPressed: popup.menu.pickAll()
            Keys.onEnterPressed: popup.menu.pickAll()
            Keys.onSpacePressed: popup.menu.pickAll()
            Keys.onPressed: (event) => popup.takesAddressKey(event)
            Keys.onUpPressed: {
                rows.currentIndex = rows.count - 1
                rows.forceActiveFocus()
            }
            HoverHandler { id: allHover }
            TapHandler { onTapped: popup.menu.pickAll() }
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: popup.menu.allText
                font.family: Darkroom.uiFontFamily
                font.pixelSize: 13
                color: Darkroom.text
            }
        }
    }
}
