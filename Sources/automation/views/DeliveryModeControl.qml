import QtQuick
import Quillmere.Shell

// Where the result goes: the last used channel, a chosen channel, or nowhere.
SegmentedPicker {
    objectName: "deliveryModePicker"
    label: "Delivery"
    model: ["Last used channel", "Choose channel", "No delivery"]
}
