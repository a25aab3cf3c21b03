import QtQuick
import Quillmere.Shell

// A MenuPicker on the window's first screen, which is drawn before the controls library loads: until
// a frame has shown the screen it is the picker's face alone (its box, its choice and its arrow, as
// MenuPicker draws them); then the picker itself is built over it, a frame later. For JavaScript
// lists of choices.
//     DeferredMenuPicker { model: windows; textRole: "label"; currentIndex: i; onActivated: index => … }
Item {
    id: picker

    property var model
    property string textRole
    property int currentIndex: -1
    // Around the choice's text, as on MenuPicker.
    property real leftPadding: 6
    property real rightPadding: 6
    // The picker once it is built.
    readonly property Item control: built.item

    signal activated(int index)

    implicitWidth: control ? control.implicitWidth : face.implicitWidth + leftPadding + rightPadding
    implicitHeight: 28

    FirstFrameWatch {
        id: screenShown
        window: picker.Window.window
    }

    Rectangle {
        visible: !picker.control
        anchors.fill: parent
        opacity: picker.enabled ? 1 : 0.5
        radius: 7
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft

        Text {
            id: face
            x: picker.leftPadding
            y: 6
            width: picker.width - picker.leftPadding - picker.rightPadding
            height: picker.height - 12
            leftPadding: 10
            rightPadding: arrow.width + 4
            text: {
                const choice = picker.model && picker.currentIndex >= 0 ? picker.model[picker.currentIndex] : undefined
                return choice === undefined ? "" : picker.textRole ? choice[picker.textRole] : choice
            }
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: UI.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideMiddle
        }
        Icon {
            id: arrow
            x: picker.width - width - 10
            y: (picker.height - height) / 2
            symbol: "chevron.down"
            color: UI.muted
            size: 10
        }
    }

    Loader {
        id: built
        anchors.fill: parent
        active: screenShown.shown
        source: "qrc:/qt/qml/Quillmere/Shell/MenuPicker.qml"
        onLoaded: {
            item.leftPadding = Qt.binding(() => picker.leftPadding)
            item.rightPadding = Qt.binding(() => picker.rightPadding)
            item.textRole = Qt.binding(() => picker.textRole)
            item.model = Qt.binding(() => picker.model)
            item.currentIndex = Qt.binding(() => picker.currentIndex)
            item.activated.connect(picker.activated)
        }
    }
}
