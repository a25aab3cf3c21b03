import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// "Destination" with "Refresh channels", which waits while a channel refresh runs.
RowLayout {
    id: heading

    property bool refreshing: false
    signal refreshRequested()

    FormSectionLabel {
        text: "Destination"
    }
    Item {
        Layout.fillWidth: true
    }
    AbstractButton {
        id: refresh

        objectName: "refreshChannelsButton"
        text: "Refresh channels"
        enabled: !heading.refreshing
        opacity: enabled ? (down ? 0.7 : 1) : 0.45
        onClicked: heading.refreshRequested()
        contentItem: Text {
            textFormat: Text.PlainText
            text: refresh.text
            color: UI.accent
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        FocusRing {
            shown: refresh.visualFocus
            shapeRadius: 4
        }
    }
}
