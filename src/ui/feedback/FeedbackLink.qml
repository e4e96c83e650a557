import QtQuick
import QtQuick.Templates as T
import Pelko.Core
import Pelko.Ui

// "反馈" beside a failure: a small outlined capsule that opens the feedback form below itself.
// `report` is called when clicked (or pressed with Space or Return once Tab reached it) and
// gives {source, lines} from the state at that moment.
T.AbstractButton {
    id: link
    property string title
    property real size: 10.5
    property var report: function() { return ({ source: "general", lines: [] }) }

    implicitWidth: label.implicitWidth + 14
    implicitHeight: 18
    Accessible.name: link.title
    onClicked: link.open()

    function open() {
        const report = link.report
        const made = report()
        popup.show(FeedbackCenter.makeReportForm(made.source, made.lines))
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Darkroom.text.r, Darkroom.text.g, Darkroom.text.b, hover.hovered ? 0.35 : 0.22)
        FocusRing { shown: link.visualFocus; outset: 2; shapeRadius: parent.radius }
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: link.title
        textFormat: Text.PlainText
        font.family: Darkroom.uiFontFamily
        font.pixelSize: Math.round(link.size)
        font.weight: Font.Medium
        color: Darkroom.text
        opacity: hover.hovered ? 0.95 : 0.7
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }

    FeedbackPopup {
        id: popup
    }
}
