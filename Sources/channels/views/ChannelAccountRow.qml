import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One account of a channel card with the channel's capsules and detail, and its Edit button, which
// opens the channel's setup as Connect does. The trash symbol removes nothing.
Rectangle {
    id: line

    property string account
    property bool hasAccounts: false
    property var capsules: []
    property string detailLabel
    property real trashOpacity: 0.25

    signal editClicked()

    implicitHeight: row.implicitHeight + 20
    radius: 10
    color: UI.cardSoft

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        Text {
            objectName: "accountText"
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            text: line.account
            textFormat: Text.PlainText
            color: line.hasAccounts ? UI.text : UI.muted
            font.pixelSize: 13
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
        Repeater {
            model: line.capsules
            delegate: CapsuleBadge {
                required property var modelData
                objectName: "capsule_" + modelData.label
                label: modelData.label
                icon: modelData.icon
                tint: UI[modelData.tint]
            }
        }
        Text {
            Layout.maximumWidth: 160
            text: line.detailLabel
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
        CTAButton {
            objectName: "editButton"
            text: "Edit"
            enabled: line.hasAccounts
            onClicked: line.editClicked()
        }
        Icon {
            objectName: "accountTrash"
            symbol: "trash"
            size: 14
            color: UI.muted
            opacity: line.trashOpacity
        }
    }
}
