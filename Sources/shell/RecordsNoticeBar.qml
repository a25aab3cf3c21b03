import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// Above every screen while there is something to say of the stored records: a change that could
// not be saved, or an earlier build's records joined to them. It stays until dismissed or until the
// record is saved again.
Rectangle {
    id: bar

    implicitHeight: row.implicitHeight + 16
    radius: 10
    color: UI.cardSoft
    border.width: 1
    border.color: "#FF9F0A"

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        Icon {
            symbol: "exclamationmark.triangle.fill"
            size: 14
            color: "#FF9F0A"
        }
        Text {
            objectName: "recordsNoticeText"
            Layout.fillWidth: true
            text: InstallerViewModel.recordsNotice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: UI.text
            font.pixelSize: 12
        }
        CompactGhostButton {
            objectName: "recordsNoticeDismiss"
            Layout.fillWidth: false
            text: "Dismiss"
            onClicked: InstallerViewModel.dismissRecordsNotice()
        }
    }
}
