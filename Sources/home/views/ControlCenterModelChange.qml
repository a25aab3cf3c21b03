import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// CHANGE MODEL: pick a model from the OpenRouter catalogue, reload it, apply with a restart.
ControlCenterSection {
    id: section

    required property ControlCenterScreenModel control

    title: "CHANGE MODEL"

    // The picker with its label in front, both within the picker's 280.
    RowLayout {
        Layout.preferredWidth: 280
        Layout.maximumWidth: 280
        spacing: 8
        Text {
            objectName: "controlModelLabel"
            text: "Model"
            color: UI.text
            font.pixelSize: 12
        }
        MenuPicker {
            objectName: "controlModelPicker"
            Layout.fillWidth: true
            Accessible.name: "Model"
            model: section.control.modelEntries
            textRole: "label"
            currentIndex: section.control.modelIndex
            onActivated: index => section.control.chooseModel(index)
        }
    }
    RowLayout {
        spacing: 8
        CTAButton {
            objectName: "refreshCatalogButton"
            text: "Refresh catalog"
            onClicked: section.control.state.refreshOpenRouterModels()
        }
        Text {
            objectName: "modelCount"
            textFormat: Text.PlainText
            text: section.control.modelCount
            color: UI.muted
            font.pixelSize: 11
        }
    }
    CTAButton {
        objectName: "applyModelButton"
        primary: true
        text: "Apply & Restart Gateway"
        enabled: section.control.canApply
        onClicked: section.control.state.applyControlModel()
    }
    Text {
        objectName: "currentModelLine"
        textFormat: Text.PlainText
        text: "Current: " + section.control.state.core.currentModel
        color: UI.muted
        font.pixelSize: 12
    }
}
