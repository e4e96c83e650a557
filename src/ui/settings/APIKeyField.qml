import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The API key row: a masked field that can be revealed, the link to the provider's key page,
// and what the keyring made of the last edit.
FormRow {
    id: row
    required property AIProviderPageModel page
    property bool revealed: false
    title: "API Key"

    labelExtra: [
        LinkButton {
            objectName: "keyLink"
            visible: row.page.hasKeyURL
            text: row.page.label("getKey") + " ↗"
            onClicked: row.page.openKeyPage()
        }
    ]

    Column {
        width: parent.width
        spacing: 4
        Row {
            width: parent.width
            spacing: 6
            SettingsField {
                id: field
                objectName: "apiKeyField"
                width: parent.width - eye.width - 6
                echoMode: row.revealed ? TextInput.Normal : TextInput.Password
                horizontalAlignment: TextInput.AlignRight
                placeholderText: row.page.keyPrompt
                text: row.page.apiKey
                onTextEdited: row.page.apiKey = text
                Accessible.name: "API Key"
            }
            SymbolButton {
                id: eye
                objectName: "revealKey"
                width: 16
                height: field.height
                symbol: row.revealed ? "eye.slash" : "eye"
                tint: Darkroom.textSecondary
                help: row.revealed ? row.page.label("hideKey") : row.page.label("showKey")
                onClicked: row.revealed = !row.revealed
            }
        }
        Label {
            objectName: "keyStatus"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: row.page.keyStatus
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: row.page.keyRefused ? Darkroom.coral : Darkroom.textTertiary
        }
    }
}
