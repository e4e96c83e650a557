import QtQuick
import Pelko.Ui

// A failure's message with "反馈" on its first line; the message wraps, the link keeps its size.
Item {
    id: inline
    property string message
    property color color: Darkroom.textSecondary
    property real size: 11
    property string linkTitle
    property var report: function() { return ({ source: "general", lines: [] }) }

    implicitHeight: Math.max(text.implicitHeight, link.implicitHeight)
    Text {
        id: text
        anchors.left: parent.left
        anchors.right: link.left
        anchors.rightMargin: 8
        text: inline.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Darkroom.uiFontFamily
        font.pixelSize: Math.round(inline.size)
        color: inline.color
    }
    FeedbackLink {
        id: link
        anchors.right: parent.right
        y: Math.max(0, Math.round(text.y + (text.font.pixelSize * 1.2 - height) / 2))
        title: inline.linkTitle
        report: inline.report
    }
}
