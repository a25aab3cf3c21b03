import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// One group of components the user can update on its own: what it does, its status, one button.
Rectangle {
    id: card

    required property string title
    required property string detail
    required property string status
    required property string icon
    required property bool primary
    required property string actionLabel
    required property bool actionEnabled
    signal action

    readonly property color emphasis: primary ? UI.accent : UI.muted

    implicitHeight: Math.max(150, content.implicitHeight + 24)
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: primary ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.35) : UI.lineSoft

    ColumnLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 9

        RowLayout {
            Layout.fillWidth: true
            Icon {
                symbol: card.icon
                color: card.emphasis
                size: 16
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "cardStatus"
                textFormat: Text.PlainText
                text: card.status
                color: card.emphasis
                font.pixelSize: 10
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Text {
            textFormat: Text.PlainText
            text: card.title
            color: UI.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            Layout.minimumHeight: implicitHeight
            textFormat: Text.PlainText
            text: card.detail
            color: UI.muted
            font.pixelSize: 10
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        CTAButton {
            objectName: "cardButton"
            text: card.actionLabel
            primary: card.primary
            enabled: card.actionEnabled
            onClicked: card.action()
        }
    }
}
