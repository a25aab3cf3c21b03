import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// Four workspace facts sharing the width: the project, source control, the changes and the
// preview; each one leads to where the fact is handled.
RowLayout {
    id: bar

    required property DeveloperScreenModel workspace

    spacing: 8

    Repeater {
        model: bar.workspace.statusItems
        delegate: AbstractButton {
            id: item

            required property var modelData
            required property int index

            objectName: "statusItem" + index
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: Math.max(44, content.implicitHeight + 12)
            Accessible.name: modelData.title + ": " + modelData.value
            onClicked: bar.workspace.showStatusItem(index)

            background: Rectangle {
                radius: 9
                color: UI.cardSoft
                border.width: 1
                border.color: UI.lineSoft
            }
            contentItem: Item {}

            RowLayout {
                id: content

                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 9
                Icon {
                    objectName: "statusIcon"
                    Layout.preferredWidth: 20
                    symbol: item.modelData.icon
                    color: UI[item.modelData.tint]
                    size: 13
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: item.modelData.title
                        textFormat: Text.PlainText
                        color: UI.muted
                        font.pixelSize: 9
                    }
                    Text {
                        objectName: "statusValue"
                        Layout.fillWidth: true
                        text: item.modelData.value
                        textFormat: Text.PlainText
                        color: UI.text
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                }
            }
            FocusRing {
                shown: item.visualFocus
                shapeRadius: 9
            }
        }
    }
}
