import QtQuick
import Quillmere.Home
import Quillmere.Shell

// One next best action: the item's own icon and tint, and an arrow.
DashboardActionRow {
    iconFrame: 22
    trailingSymbol: "arrow.right"
}
