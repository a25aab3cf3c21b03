import QtQuick
import Quillmere.Shell

// Every window the application opens is one of these: Return and Enter press the focused button
// as Space does, in its screens and in their sheets, whichever window the user is in.
Window {
    id: window

    ReturnPressesButtons {
        window: window
    }
}
