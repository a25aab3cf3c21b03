import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// One uninstall item: its title, whether it is installed, what it removes while switched on, and
// the switch, which only an installed item offers.
Rectangle {
    id: row

    property string title
    property bool isOn: false
    property bool installed: false
    property string removalText
    property bool dangerous: false
    // While the inventory is being taken, an item not known to be installed is not yet "Not installed".
    readonly property bool checking: !installed && InstallerViewModel.install.uninstallInventoryChecking

    signal toggled(bool on)

    implicitHeight: line.implicitHeight + 16
    radius: 8
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft
    opacity: installed ? 1 : 0.7

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 20 + toggle.width
        spacing: 10
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                spacing: 7
                Text {
                    textFormat: Text.PlainText
                    text: row.title
                    color: row.dangerous ? UI.red : UI.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    maximumLineCount: 1
                }
                DangerBadge { visible: row.dangerous }
            }
            Text {
                objectName: "installedState"
                textFormat: Text.PlainText
                text: row.installed ? "Installed" : row.checking ? "Checking..." : "Not installed"
                color: row.installed ? UI.green : UI.muted
                font.pixelSize: 11
            }
            Text {
                objectName: "removes"
                visible: row.isOn
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: "Removes: " + row.removalText
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
    }
    // Outside the line's layout, at the row's right edge: every row's switch stands at the same
    // place, whatever the texts beside it, and showing what an item removes never moves it.
    Switch {
        id: toggle

        objectName: "switch"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        checked: row.isOn
        enabled: row.installed
        onToggled: row.toggled(checked)
        FocusRing {
            shown: toggle.visualFocus
            shapeRadius: 4
        }
    }
}
