import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The destination of channel delivery and, when the chosen channel has some, its known
// destinations as pills: a press puts that destination in the field, leaving channel and account.
ColumnLayout {
    id: section

    property string text
    property string prompt
    property var destinations: []
    // Above the known destinations; none when empty.
    property string heading: "Known destinations"
    // The width the known destinations share, as the owner knows it.
    property real availableWidth: width
    signal edited(string text)
    signal destinationChosen(int index)

    spacing: 12

    FormTextInput {
        objectName: "destinationField"
        Layout.fillWidth: true
        text: section.text
        placeholderText: section.prompt
        onTextEdited: section.edited(text)
    }
    ColumnLayout {
        objectName: "knownDestinations"
        Layout.fillWidth: true
        visible: section.destinations.length > 0
        spacing: 8
        Text {
            visible: section.heading !== ""
            textFormat: Text.PlainText
            text: section.heading
            color: UI.muted
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        PresetPillGrid {
            Layout.fillWidth: true
            minimumColumnWidth: 190
            availableWidth: section.availableWidth
            pillNamePrefix: "destinationPill"
            pills: section.destinations
            onChosen: index => section.destinationChosen(index)
        }
    }
}
