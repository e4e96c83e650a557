import QtQuick
import QtQuick.Controls
import Pelko.Ui

// One card of the wall: the cover with its developing look, status, glow, plates and
// controls, the status row (gauge or facts) and the title, which renames in place.
Item {
    id: root
    required property FilmCard card
    required property var layout
    readonly property var face: card ? card.face : ({})
    property bool renaming: false
    // The card has the wall's keyboard focus.
    property bool keyFocused: false
    signal menuClosed()

    width: layout.cardWidth
    height: layout.cardHeight

    // The amber halo of a developing card, made while it shows.
    Loader {
        x: -18; y: -18
        width: cover.width + 36
        height: cover.height + 36
        active: root.face.showsAmberShadow === true
        Component.onCompleted: setSource("PrintHalo.qml")
    }

    Item {
        id: cover
        width: parent.width
        height: root.layout.coverHeight
        scale: hover.hovered && root.face.hoverScale !== undefined ? root.face.hoverScale : 1
        Behavior on scale { enabled: !WallMotion.reduced; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        DevelopedCover { anchors.fill: parent; face: root.face }

        Text {
            visible: root.face.showsImporting === true
            anchors.centerIn: parent
            text: root.face.importingText || ""
            color: Darkroom.amber
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 11
            font.letterSpacing: 1.2
        }

        // The glow, the status line, the plate and the job controls are made while they show.
        Loader {
            anchors.fill: parent
            active: root.face.showsGlow === true
            Component.onCompleted: setSource("PrintGlow.qml", {
                level: Qt.binding(() => root.face.glowLevel || 0),
                tint: Qt.binding(() => root.face.glowTint || "transparent") })
        }
        Loader {
            anchors.fill: parent
            active: root.face.showsStatus === true
            Component.onCompleted: setSource("PrintStatus.qml", { face: Qt.binding(() => root.face) })
        }
        Rectangle {
            visible: root.face.showsWatchedBar === true
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            height: 2
            width: parent.width * (root.face.watchedFraction || 0)
            color: Darkroom.text
        }
        Loader {
            id: plate
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: root.face.showsPlate === true
            Component.onCompleted: setSource("PrintPlate.qml", {card: root.card})
        }
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: "transparent"
            border.width: 1
            border.color: (hover.hovered ? root.face.frameHoverColor : root.face.frameIdleColor) || "transparent"
        }
        FocusRing { objectName: "cardFocusRing"; shown: root.keyFocused; shapeRadius: 4 }
        Loader {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            active: root.face.showsExportChip === true
            Component.onCompleted: setSource("ExportChip.qml", { face: Qt.binding(() => root.face) })
        }
        Loader {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            active: root.face.jobControlsAlways === true || (hover.hovered && root.face.jobControlsOnHover === true)
            Component.onCompleted: setSource("JobControls.qml", {card: root.card})
        }
    }

    HoverHandler { id: hover }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        // Beneath the cover's own controls, which sit on top and take their clicks first.
        z: -1
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                root.openMenu()
            else
                root.card.click(root.renaming)
        }
        onDoubleClicked: {}
    }

    Item {
        id: statusRow
        anchors.top: cover.bottom
        anchors.topMargin: 9
        width: parent.width
        height: 16
        Loader {
            anchors.fill: parent
            active: root.face.showsGauge === true
            Component.onCompleted: setSource("ExposureScale.qml", { marks: Qt.binding(() => root.face.marks || []) })
        }
        Row {
            visible: root.face.showsFacts === true
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            WallIcon {
                visible: root.face.showsLinkIcon === true
                anchors.verticalCenter: parent.verticalCenter
                name: "link"
                size: 12
                lineWidth: 1.5
                colour: root.face.linkColor || Darkroom.textTertiary
                HoverHandler { id: linkHover }
                ToolTip.visible: linkHover.hovered
                ToolTip.text: root.face.linkTooltip || ""
            }
            WallIcon {
                visible: root.face.showsGlobe === true
                anchors.verticalCenter: parent.verticalCenter
                name: "globe"
                size: 12
                lineWidth: 1.3
                colour: root.face.globeColor || Darkroom.textTertiary
                HoverHandler { id: globeHover }
                ToolTip.visible: globeHover.hovered
                ToolTip.text: root.face.globeTooltip || ""
            }
            Repeater {
                model: root.face.badges || []
                Rectangle {
                    id: badgeBox
                    required property var modelData
                    y: 0.5
                    height: 15
                    width: badge.implicitWidth + 8
                    radius: 3
                    color: "transparent"
                    border.width: 1
                    border.color: modelData.original ? Darkroom.hairline
                                                     : Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.7)
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: badgeBox.modelData.text
                        color: badgeBox.modelData.original ? Darkroom.textSecondary : Darkroom.amberSoft
                        font.family: Darkroom.monoFontFamily
                        font.pixelSize: 10
                    }
                }
            }
        }
        Text {
            visible: root.face.showsFacts === true
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.face.durationText || ""
            color: Darkroom.textTertiary
            font.family: Darkroom.monoFontFamily
            font.pixelSize: 11
        }
    }

    Text {
        id: title
        visible: !root.renaming
        anchors.top: statusRow.bottom
        anchors.topMargin: 9
        width: parent.width
        text: root.face.title || ""
        color: Darkroom.text
        font.pixelSize: 15
        font.bold: true
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    // The title's edit field while renaming: it stands where the title's text stood and takes
    // the title's height in the card.
    Rectangle {
        visible: root.renaming
        x: -6
        y: title.y - 4
        width: parent.width + 12
        height: 26
        radius: 4
        color: Darkroom.raised
        border.width: 1
        border.color: Qt.rgba(Darkroom.amber.r, Darkroom.amber.g, Darkroom.amber.b, 0.7)
        TextInput {
            id: titleField
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            color: Darkroom.text
            selectionColor: Darkroom.amber
            selectedTextColor: Darkroom.onAmber
            font.pixelSize: 15
            font.bold: true
            onAccepted: root.commitRename()
            Keys.onEscapePressed: root.renaming = false
            onActiveFocusChanged: if (!activeFocus && root.renaming) root.commitRename()
            Text {
                visible: titleField.text.length === 0
                anchors.verticalCenter: parent.verticalCenter
                text: root.face.renamePlaceholder || ""
                color: Darkroom.textFaint
                font: titleField.font
            }
        }
    }

    function beginRename() {
        titleField.text = root.face.title || ""
        root.renaming = true
        titleField.forceActiveFocus()
        titleField.selectAll()
    }
    function commitRename() {
        if (!root.renaming)
            return
        root.renaming = false
        root.card.rename(titleField.text)
    }

    Connections {
        target: root.card
        function onRenameRequested() { root.beginRename() }
    }

    // The card's menu, made the first time it opens.
    Loader { id: menuLayer }
    // At the pointer, or from the keyboard below the cover's top-left corner.
    function openMenu(fromKeyboard) {
        if (menuLayer.status === Loader.Null) {
            menuLayer.setSource("PrintMenu.qml", { face: Qt.binding(() => root.face) })
            const made = menuLayer.item as Menu
            made.closed.connect(root.menuClosed)
        }
        const menu = menuLayer.item as Menu
        if (fromKeyboard === true)
            menu.popup(cover, 12, 12)
        else
            menu.popup()
    }
}
