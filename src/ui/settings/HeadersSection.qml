pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The provider's own request headers: a row per header, sent with every request.
FormSection {
    id: section
    required property AIProviderPageModel page
    title: section.page.label("headers")
    footer: section.page.label("headersFooter")
            + (page.headersStatus !== "" ? "\n" + page.headersStatus : "")

    Repeater {
        model: section.page.headerRows
        delegate: Column {
            id: headerRow
            required property string name
            required property string value
            required property string problem
            required property int index
            objectName: "headerRow" + index
            width: parent ? parent.width : 0
            topPadding: 8
            bottomPadding: 4
            spacing: 3
            Row {
                width: parent.width
                spacing: 8
                SettingsField {
                    objectName: "headerName"
                    width: Math.min(200, (parent.width - 30) * 0.4)
                    placeholderText: "Header"
                    text: headerRow.name
                    onTextEdited: section.page.setHeaderName(headerRow.index, text)
                    Accessible.name: section.page.label("name")
                }
                SettingsField {
                    objectName: "headerValue"
                    width: parent.width - 30 - Math.min(200, (parent.width - 30) * 0.4) - 8
                    placeholderText: "Value"
                    text: headerRow.value
                    onTextEdited: section.page.setHeaderValue(headerRow.index, text)
                    Accessible.name: section.page.label("value")
                }
                SymbolButton {
                    objectName: "removeHeader"
                    width: 22
                    height: 28
                    symbol: "minus.circle.fill"
                    tint: Darkroom.textSecondary
                    help: section.page.label("remove")
                    onClicked: section.page.removeHeader(headerRow.index)
                }
            }
            Label {
                objectName: "headerProblem"
                visible: text !== ""
                width: parent.width
                text: headerRow.problem
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: Darkroom.coral
            }
        }
    }
    Item {
        width: parent ? parent.width : 0
        height: 36
        LinkButton {
            objectName: "addHeader"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "plus"
            font.pixelSize: 13
            text: section.page.label("addHeader")
            onClicked: section.page.addHeader()
        }
    }
}
