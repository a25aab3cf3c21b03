import QtQuick
import QtQuick.Controls

// What a HoverTip builds when first wanted: the tip, standing where the attached ToolTip would,
// over the item the HoverTip fills.
Item {
    id: holder

    readonly property HoverTip tip: parent as HoverTip

    ToolTip {
        text: holder.tip ? holder.tip.text : ""
        delay: holder.tip ? holder.tip.delay : 0
        visible: holder.tip ? holder.tip.shown : false
    }
}
