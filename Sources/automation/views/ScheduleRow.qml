import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The schedule's kind (Every, Cron, At) and its value: a text field with the kind's placeholder,
// or, for a one-shot schedule, the date and time. It writes only the bound fields, through its
// signals; the owner's change rules rewrite the value.
RowLayout {
    id: row

    property int kindIndex: -1
    property bool isOneShot: false
    property string value
    property string prompt
    property date atDate
    signal kindActivated(int index)
    signal valueEdited(string value)
    signal atDatePicked(date date)

    spacing: 8

    SegmentedPicker {
        objectName: "scheduleKindPicker"
        Layout.preferredWidth: 230
        label: "Schedule kind"
        model: ["Every", "Cron", "At"]
        currentIndex: row.kindIndex
        onActivated: index => row.kindActivated(index)
    }
    DateTimeField {
        objectName: "atDateField"
        visible: row.isOneShot
        Layout.fillWidth: true
        date: row.atDate
        onPicked: date => row.atDatePicked(date)
    }
    FormTextInput {
        objectName: "scheduleValueField"
        visible: !row.isOneShot
        Layout.fillWidth: true
        text: row.value
        placeholderText: row.prompt
        onTextEdited: row.valueEdited(text)
    }
}
