import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The latest run the application started: where from, its status, what ran it and its outcome.
Rectangle {
    id: panel

    property string heading
    property string status
    property string icon
    property string tint: "muted"
    property string detail
    property string outcome
    property bool outcomeIsError: false
    readonly property color tintColor: UI[tint]

    implicitHeight: row.implicitHeight + 24
    radius: 10
    color: Qt.rgba(tintColor.r, tintColor.g, tintColor.b, 0.07)
    border.width: 1
    border.color: Qt.rgba(tintColor.r, tintColor.g, tintColor.b, 0.28)

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 22
            symbol: panel.icon
            color: panel.tintColor
            size: 15
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                spacing: 7
                Text {
                    objectName: "receiptHeading"
                    textFormat: Text.PlainText
                    text: panel.heading
                    color: UI.text
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "receiptStatus"
                    textFormat: Text.PlainText
                    text: panel.status
                    color: panel.tintColor
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                }
            }
            Text {
                objectName: "receiptDetail"
                Layout.fillWidth: true
                text: panel.detail
                textFormat: Text.PlainText
                color: UI.muted
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                objectName: "receiptOutcome"
                Layout.fillWidth: true
                visible: panel.outcome !== ""
                text: panel.outcome
                textFormat: Text.PlainText
                color: panel.outcomeIsError ? UI.red : UI.muted
                font.pixelSize: 10
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
