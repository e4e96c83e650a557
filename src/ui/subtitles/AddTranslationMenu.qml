pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// "添加译文": the languages the film lacks; with two or more providers each opens a submenu
// of providers, the active one first. All languages list the same providers. The entries name
// this menu by an id that no property of theirs shadows: a MenuItem's own `menu` is the menu
// that holds it, the submenu for a provider entry.
DarkroomMenu {
    id: languagesMenu
    required property SubtitlePopover popover
    readonly property var items: popover.addTranslationItems
    readonly property bool nested: items.length > 0 && items[0].providers.length > 0
    objectName: "addTranslationMenu"

    Instantiator {
        model: languagesMenu.nested ? [] : languagesMenu.items
        delegate: MenuItem {
            required property var modelData
            objectName: "addTranslation-" + modelData.code
            text: modelData.name
            onTriggered: languagesMenu.popover.addTranslation(modelData.code, "")
        }
        onObjectAdded: (index, object) => languagesMenu.insertItem(index, object as MenuItem)
        onObjectRemoved: (index, object) => languagesMenu.removeItem(object as MenuItem)
    }
    Instantiator {
        model: languagesMenu.nested ? languagesMenu.items : []
        delegate: DarkroomMenu {
            id: submenu
            required property var modelData
            objectName: "addTranslationSubmenu-" + modelData.code
            title: modelData.name
            Instantiator {
                model: submenu.modelData.providers
                delegate: MenuItem {
                    required property var modelData
                    objectName: "addTranslation-" + submenu.modelData.code + "-" + modelData.provider
                    text: modelData.title
                    onTriggered: languagesMenu.popover.addTranslation(submenu.modelData.code, modelData.provider)
                }
                onObjectAdded: (index, object) => submenu.insertItem(index, object as MenuItem)
                onObjectRemoved: (index, object) => submenu.removeItem(object as MenuItem)
            }
        }
        onObjectAdded: (index, object) => languagesMenu.insertMenu(index, object as Menu)
        onObjectRemoved: (index, object) => languagesMenu.removeMenu(object as Menu)
    }
}
