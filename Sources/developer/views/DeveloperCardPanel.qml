import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The tool panels' layout: the header, then the panel's cards in a padded column, kept at the top.
Rectangle {
    id: panel

    property alias title: header.title
    property alias subtitle: header.subtitle
    property alias icon: header.icon
    property alias actionTitle: header.actionTitle
    default property alias cards: cardColumn.data

    signal action

    color: UI.card

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        DeveloperPanelHeader {
            id: header

            Layout.fillWidth: true
            title: ""
            subtitle: ""
            icon: ""
            actionTitle: ""
            onAction: panel.action()
        }
        ColumnLayout {
            id: cardColumn

            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 10
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
