import QtQuick
import Quillmere.Shell

// An icon named by its SF Symbol name (see SymbolIcon), in the primary text colour unless told
// otherwise:
//     Icon { symbol: "checkmark.circle.fill"; color: UI.accent; size: 14 }
SymbolIcon {
    color: UI.text
}
