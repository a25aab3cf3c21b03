import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// Local model rows of the install options: plain, selected, recommended (and selected), with
// the family marks of every family and each badge colour.
Rectangle {
    implicitWidth: 640
    implicitHeight: rows.implicitHeight + 40
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.localModels.selectedModel = "Qwen3 8B Q4_K_M"
        InstallerViewModel.localModels.recommendation = "Gemma 3 12B Q4_K_M"
    }

    ColumnLayout {
        id: rows
        anchors.fill: parent
        anchors.margins: 20
        spacing: 8

        InstallLocalModelRow {
            Layout.fillWidth: true
            name: "Gemma 3 12B Q4_K_M"; family: "Google"; summary: "Balanced writing and reasoning"
            size: "8 GB"; context: "128K"; badges: ["Fast", "New"]
        }
        InstallLocalModelRow {
            Layout.fillWidth: true
            name: "Qwen3 8B Q4_K_M"; family: "qwen"; summary: "Strong tool use for agents"
            size: "5 GB"; context: "32K"; badges: ["High performance"]
        }
        InstallLocalModelRow {
            Layout.fillWidth: true
            name: "Nemotron Nano 4B"; family: "nvidia"; summary: "Efficient reasoning"
            size: "4 GB"; context: "128K"; badges: ["Slow but new"]
        }
        InstallLocalModelRow {
            Layout.fillWidth: true
            name: "GLM 4.7 Flash"; family: "zai"; summary: "Coding helper"
            size: "18 GB"; context: "128K"; badges: []
        }
        InstallLocalModelRow {
            Layout.fillWidth: true
            name: "DeepSeek R2 Distill"; family: "deepseek"; summary: "Step-by-step reasoning"
            size: "9 GB"; context: "64K"; badges: []
        }
        InstallLocalModelRow {
            Layout.fillWidth: true
            name: "Llama 4 Scout"; family: "meta"; summary: "General chat"
            size: "12 GB"; context: "1M"; badges: []
        }
        InstallLocalModelRow {
            Layout.fillWidth: true
            name: "Mystery Model"; family: "googleish"; summary: "Any other family"
            size: "3 GB"; context: "8K"; badges: []
        }
    }
}
