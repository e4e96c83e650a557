import QtQuick
import QtQuick.Controls
import Pelko.Ui

// The left column of the library window: switcher, list of pages, feedback card and footer.
Rectangle {
    id: sidebar
    required property SidebarModel model
    required property LibrarySwitcherModel switcher
    objectName: "sidebar"
    width: 220
    color: Darkroom.panel

    Column {
        id: top
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        LibrarySwitcher {
            width: parent.width
            model: sidebar.switcher
        }
    }

    Flickable {
        id: pages
        objectName: "sidebarPages"
        anchors.top: top.bottom
        anchors.topMargin: 12
        anchors.bottom: feedback.top
        anchors.bottomMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        clip: true
        contentHeight: entries.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true
        Keys.onUpPressed: sidebar.model.selectNeighbour(-1)
        Keys.onDownPressed: sidebar.model.selectNeighbour(1)
        Column {
            id: entries
            width: pages.width
            spacing: 1
            Repeater {
                model: sidebar.model.entries
                delegate: SidebarEntry {}
                onItemAdded: (index, item) => {
                    item.chosen.connect(sidebar.model.select)
                    item.keyFocus = Qt.binding(() => pages.activeFocus)
                }
            }
        }
    }

    FeedbackCard {
        id: feedback
        anchors.bottom: footer.top
        anchors.bottomMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        title: sidebar.model.feedbackTitle
        caption: sidebar.model.feedbackCaption
        onClicked: sidebar.model.feedbackRequested()
    }

    ActivityFooter {
        id: footer
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        model: sidebar.model
    }

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Darkroom.hairline
    }
}
