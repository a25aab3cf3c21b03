import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// What the beta does, what setup changes and what each turn shows. The texts grow in height,
// never cut.
Rectangle {
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 14
        spacing: 6

        Text {
            text: "How this beta works"
            color: UI.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        component Paragraph: Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: UI.muted
            font.pixelSize: 11
        }
        Paragraph {
            text: "A small ONNX model (about 300 MB to download) classifies your request on " + ThisSystem.machine + ". Quillmere applies your model map, then OpenClaw sends the full request to the selected cloud or OAuth chat model. The local decision uses no cloud inference tokens."
            font.pixelSize: 12
        }
        Paragraph {
            text: "Setup downloads verified model files once and adds a dedicated OpenClaw router agent. Your default decision model is left unchanged. After setup, routing stays on " + ThisSystem.machine + ". Savings depend on your chosen chat models and are not guaranteed."
        }
        Paragraph {
            text: "This beta routes text conversations. Browser control is not connected here yet. Each turn shows the ONNX proposal, any local adjustment, the requested chat model and the model OpenClaw actually used. Routing scores compare categories, not answer accuracy."
        }
    }
}
