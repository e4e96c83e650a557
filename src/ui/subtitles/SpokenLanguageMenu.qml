pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A menu choosing the spoken language of a film: automatic detection, then each recognisable
// language. The owner titles it and decides what languageChosen(code) starts.
DarkroomMenu {
    id: menu
    signal languageChosen(string code)

    SpokenLanguageItems { id: items }

    MenuItem {
        objectName: "automaticLanguage"
        text: items.automaticTitle
        onTriggered: menu.languageChosen(items.automaticCode)
    }
    MenuSeparator {}
    MenuItem {
        objectName: "spokenLanguageSection"
        text: items.sectionTitle
        enabled: false
        palette.windowText: items.sectionColor
    }
    Instantiator {
        model: items.codes
        delegate: MenuItem {
            required property int index
            required property string modelData
            objectName: "spokenLanguage_" + modelData
            text: items.names[index]
            onTriggered: menu.languageChosen(modelData)
        }
        onObjectAdded: (index, object) => menu.insertItem(index + 3, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
