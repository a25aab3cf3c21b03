import QtQuick
import Quillmere.Shell
import Quillmere.ModelChoice

// The models available to the current backend: the sign-in models, the cloud catalog or LM
// Studio's models.
ModelInventoryList {
    required property ModelsScreenModel screen

    title: screen.inventory.title
    count: screen.inventory.count
    emptyText: screen.inventory.emptyText
    rows: screen.inventory.rows
    icon: screen.inventory.icon
}
