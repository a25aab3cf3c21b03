import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Chat

// The "Tools" button and its menu: which kinds of OpenClaw tool activity the transcript shows.
// It acts on the hidden categories only; the clean view is a switch of its own.
AbstractButton {
    id: tools

    required property ChatViewControlsModel controls

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 12
    Accessible.name: "Tools"
    ToolTip.text: "Choose which OpenClaw tool activity appears in chat"
    ToolTip.visible: hovered
    ToolTip.delay: 500
    onClicked: menu.open()

    background: Rectangle {
        objectName: "toolsOutline"
        radius: 9
        color: UI.cardSoft
        border.width: 1
        border.color: tools.controls.toolsFiltered ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.55) : UI.lineSoft
    }
    contentItem: Item {
        RowLayout {
            id: label

            anchors.centerIn: parent
            spacing: 5
            Icon {
                symbol: "wrench.and.screwdriver"
                color: UI.text
                size: 11
            }
            Text {
                text: "Tools"
                color: UI.text
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }

    ChatMenu {
        id: menu

        objectName: "toolsMenu"
        y: tools.height
        width: 320

        MenuItem {
            text: "Show tool activity"
            enabled: false
        }
        MenuSeparator {}
        Instantiator {
            model: tools.controls.tools
            delegate: MenuItem {
                required property var modelData
                objectName: "toolItem-" + modelData.id
                onTriggered: tools.controls.toggleTool(modelData.id)
                contentItem: RowLayout {
                    spacing: 8
                    Icon {
                        symbol: modelData.icon
                        color: UI.text
                        size: 12
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: modelData.title
                            textFormat: Text.PlainText
                            color: UI.text
                            font.pixelSize: 12
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData.detail
                            textFormat: Text.PlainText
                            color: UI.muted
                            font.pixelSize: 10
                        }
                    }
                }
            }
            onObjectAdded: (index, item) => menu.insertItem(index + 2, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "allToolsItem"
            text: tools.controls.allToolsLabel
            onTriggered: tools.controls.toggleAllTools()
        }
    }
    FocusRing {
        shown: tools.visualFocus
        shapeRadius: 9
    }
}
