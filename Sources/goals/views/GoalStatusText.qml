import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Goals

// The goal model's status line: a small spinner while a controller action runs, then its text,
// red when it speaks of a failure or an error.
RowLayout {
    required property GoalCenterScreenModel screen

    spacing: 7

    WaitingIndicator {
        objectName: "goalStatusSpinner"
        visible: screen.goal.isBusy
        running: visible
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16
    }
    Text {
        objectName: "goalStatusText"
        Layout.fillWidth: true
        text: screen.goal.statusMessage
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: screen.statusIsError ? UI.red : UI.muted
    }
}
