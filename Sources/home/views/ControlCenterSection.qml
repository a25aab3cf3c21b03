import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// A section card of the control centre: its upper-case title over its content.
Rectangle {
    id: section

    property string title
    // Beside the title, on the right (the clean-up button).
    property alias trailing: trailingSlot.data
    default property alias content: body.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: UI.cardSoft

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            ControlCenterTitle { text: section.title }
            Item { Layout.fillWidth: true }
            Item {
                id: trailingSlot
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 8
        }
    }
}
