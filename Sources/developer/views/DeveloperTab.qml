import QtQuick
import QtQuick.Controls
import Quillmere.Shell

// A tab of the side column: highlighted while its id is the side view shown.
AbstractButton {
    id: tab

    required property string title
    required property string symbol
    required property string tabID
    readonly property bool active: InstallerViewModel.developer.developerActiveTab === tabID

    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    font.pixelSize: 12
    font.weight: Font.DemiBold
    Accessible.name: title
    onClicked: InstallerViewModel.developer.developerActiveTab = tabID

    background: Rectangle {
        radius: 8
        color: tab.active ? UI.card : "transparent"
    }
    contentItem: ButtonLabel {
        text: tab.title
        symbol: tab.symbol
        font: tab.font
        color: tab.active ? UI.accent : UI.text
        singleLine: true
    }
    FocusRing {
        shown: tab.visualFocus
        shapeRadius: 8
    }
}
