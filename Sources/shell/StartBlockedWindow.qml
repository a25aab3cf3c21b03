import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// Shown instead of the main window while the start cannot go on: when another instance holds the
// records and cannot be asked for its window (it says why, and where the holder is on another
// machine, lets the user start anyway), or while an earlier build's data moves (`busy`).
AppWindow {
    id: window

    property string heading
    property string message
    property bool canStartAnyway: false
    property bool busy: false
    // Set when the user chose to start anyway; the program reads it once the window has closed.
    property bool startAnyway: false

    width: 520
    height: Math.max(220, content.implicitHeight + 56)
    minimumWidth: 420
    visible: true
    title: "Quillmere"
    color: UI.bg

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 28
        spacing: 14

        Text {
            id: headingText
            Layout.fillWidth: true
            leftPadding: window.busy ? 32 : 0
            text: window.heading
            textFormat: Text.PlainText
            color: UI.text
            font.family: UI.roundedFamily
            font.pixelSize: 19
            font.weight: Font.Bold
            wrapMode: Text.Wrap

            // Turns while the start waits for work under way, beside the heading's first line.
            Icon {
                id: busyMark

                objectName: "startBlockedBusy"
                visible: window.busy
                y: Math.max(0, (headingText.contentHeight / Math.max(1, headingText.lineCount) - size) / 2)
                symbol: "arrow.triangle.2.circlepath"
                color: UI.accent
                size: 20

                // Steps round in twelfths, each step redrawing the mark alone: a running
                // animation would ask for a whole frame sixty times a second.
                Timer {
                    interval: 133
                    repeat: true
                    running: window.busy && busyMark.visible
                    onTriggered: busyMark.rotation = (busyMark.rotation + 30) % 360
                }
            }
        }

        Text {
            objectName: "startBlockedMessage"
            Layout.fillWidth: true
            text: window.message
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10

            CTAButton {
                objectName: "startAnywayButton"
                visible: window.canStartAnyway
                text: "Start Anyway"
                onClicked: {
                    window.startAnyway = true
                    window.close()
                }
            }

            CTAButton {
                objectName: "quitButton"
                text: "Quit"
                primary: true
                onClicked: window.close()
            }
        }
    }
}
