import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// CHANGE MODEL: pick a model from the OpenRouter catalogue, reload it, apply with a restart.
ControlCenterSection {
    id: section

    required property ControlCenterScreenModel control

    title: "CHANGE MODEL"

    MenuPicker {
        objectName: "controlModelPicker"
        Layout.preferredWidth: 280
        model: section.control.modelEntries
        textRole: "label"
        currentIndex: section.control.modelIndex
        onActivated: index => section.control.chooseModel(index)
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
        text: "Current: " + section.control.state.currentModel
        color: UI.muted
        font.pixelSize: 12
    }
}
