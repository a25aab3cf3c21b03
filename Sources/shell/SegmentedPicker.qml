import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// A row of mutually exclusive segments, the selected one on the accent. It shows `currentIndex`
// and never changes it itself: a click only announces `activated`, so that the owner acts on the
// user's choice alone and not on a value changed elsewhere.
//     SegmentedPicker { model: ["Cloud LLM", "OAuth LLM"]; currentIndex: 0; onActivated: i => … }
Rectangle {
    id: picker

    property var model: []
    property int currentIndex: -1
    // What assistive technology reads for the whole picker.
    property string label

    signal activated(int index)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 28
    radius: 8
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft
    Accessible.role: Accessible.PageTabList
    Accessible.name: label

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 2
        spacing: 2

        Repeater {
            model: picker.model

            delegate: AbstractButton {
                id: segment

                required property string modelData
                required property int index
                readonly property bool selected: index === picker.currentIndex

                objectName: "segment" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: label.implicitWidth + 20
                text: modelData
                checkable: false
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                onClicked: picker.activated(index)

                background: Rectangle {
                    radius: 6
                    color: segment.selected ? UI.accent : (segment.hovered ? UI.card : "transparent")
                    // Inside the segment: its neighbours stand 2 points away.
                    FocusRing {
                        shown: segment.visualFocus
                        shapeRadius: 6
                        outset: 0
                        border.color: segment.selected ? "white" : UI.accent
                    }
                }
                contentItem: Text {
                    id: label
                    text: segment.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: segment.selected ? "white" : UI.text
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
