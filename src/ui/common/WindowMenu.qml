import QtQuick
import QtQuick.Controls
import Pelko.Ui

// A menu of a window's menu bar: as wide as its longest entry, each entry with its shortcut.
Menu {
    id: menu
    width: {
        let widest = 0
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return Math.max(200, widest + menu.leftPadding + menu.rightPadding)
    }
    delegate: MenuItem {
        id: entry
        implicitHeight: 30
        leftPadding: 12
        rightPadding: 12
        contentItem: WindowMenuEntryContent { entry: entry }
    }
}
