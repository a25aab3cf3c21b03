import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// A section of the Goals screen: its content in a column on the soft card, outlined.
//     GoalSectionCard { spacing: 12; Text { … } }
Rectangle {
    id: card

    default property alias content: column.data
    property alias spacing: column.spacing
    property color outline: UI.lineSoft

    implicitHeight: column.implicitHeight + 32
    radius: 8
    color: UI.cardSoft
    border.width: 1
    border.color: outline

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
    }
}
