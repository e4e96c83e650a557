import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import QtQuick.Controls.impl
import Pelko.Ui

// The small question mark beside an option that opens its explainer.
T.AbstractButton {
    id: control
    OptionRowLook { id: look }
    HoverHandler { id: hover }

    implicitWidth: look.infoSymbolSize + 4
    implicitHeight: look.infoSymbolSize + 4
    padding: 0
    opacity: down ? 0.6 : 1
    ToolTip.visible: hover.hovered
    ToolTip.text: look.infoTooltip
    Accessible.name: text

    background: Item {
        FocusRing { shown: control.visualFocus; shapeRadius: width / 2; outset: 1 }
    }
    contentItem: Item {
        IconImage {
            anchors.centerIn: parent
            source: Icons.source("questionmark.circle")
            sourceSize.width: look.infoSymbolSize
            sourceSize.height: look.infoSymbolSize
            color: look.infoColor
        }
    }
}
