pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Pelko.Ui

// "添加译文": the languages the film lacks; with two or more providers each opens a submenu
// of providers, the active one first. All languages list the same providers.
Menu {
    id: menu
    required property SubtitlePopover popover
    readonly property var items: popover.addTranslationItems
    readonly property bool nested: items.length > 0 && items[0].providers.length > 0
    objectName: "addTranslationMenu"

    Instantiator {
        model: menu.nested ? [] : menu.items
        delegate: MenuItem {
            required property var modelData
            objectName: "addTranslation-" + modelData.code
            text: modelData.name
            onTriggered: menu.popover.addTranslation(modelData.code, "")
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object as MenuItem)
        onObjectRemoved: (index, object) => menu.removeItem(object as MenuItem)
    }
    Instantiator {
        model: menu.nested ? menu.items : []
        delegate: Menu {
            id: submenu
            required property var modelData
            title: modelData.name
            Instantiator {
                model: submenu.modelData.providers
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.title
                    onTriggered: menu.popover.addTranslation(submenu.modelData.code, modelData.provider)
                }
                onObjectAdded: (index, object) => submenu.insertItem(index, object as MenuItem)
                onObjectRemoved: (index, object) => submenu.removeItem(object as MenuItem)
            }
        }
        onObjectAdded: (index, object) => menu.insertMenu(index, object as Menu)
        onObjectRemoved: (index, object) => menu.removeMenu(object as Menu)
    }
}
