import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// The Models screen's working card: the backend's Mode picker and the model picker of that
// backend, the selection's row, the apply, scan and dashboard buttons and the apply status.
Rectangle {
    id: card

    required property ModelsScreenModel screen

    implicitHeight: column.implicitHeight + 32
    implicitWidth: 520
    radius: 14
    color: UI.cardSoft
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Text {
            text: "Select backend"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            SegmentedPicker {
                objectName: "modePicker"
                Layout.preferredWidth: 300
                label: "Mode"
                model: ["Cloud LLM", "OAuth LLM", "Local LLM"]
                currentIndex: card.screen.mode
                onActivated: index => card.screen.chooseMode(index)
            }
            Loader {
                Layout.fillWidth: true
                sourceComponent: card.screen.mode === ModelsController.InferenceMode.OAuth ? oauthPicker
                               : card.screen.mode === ModelsController.InferenceMode.Local ? localPicker : cloudPicker
            }
        }

        ModelConfigRow {
            objectName: "modeRow"
            Layout.fillWidth: true
            title: card.screen.modeRow.title
            subtitle: card.screen.modeRow.subtitle
            icon: card.screen.modeRow.icon
            status: card.screen.modeRow.status
        }
        Text {
            objectName: "catalogLine"
            visible: text.length > 0
            text: card.screen.catalogLine
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8

            CTAButton {
                objectName: "applySelectedModel"
                text: card.screen.applyLabel
                primary: true
                enabled: card.screen.applyEnabled
                onClicked: InstallerViewModel.models.applyModelsTabSelection()
            }
            CTAButton {
                objectName: "useEverywhere"
                text: "Use everywhere"
                enabled: card.screen.applyEnabled
                onClicked: InstallerViewModel.models.useSelectedModelEverywhere()
            }
            CTAButton {
                objectName: "scanModels"
                text: "Scan models"
                onClicked: card.screen.scanModels()
            }
            CTAButton {
                objectName: "openDashboard"
                text: "Open dashboard"
                onClicked: card.screen.openDashboard()
            }
        }

        // A dashboard that could not be opened is said here too, where it was asked for.
        Text {
            objectName: "dashboardOpenMessage"
            Layout.fillWidth: true
            visible: text.length > 0
            text: InstallerViewModel.models.dashboardOpenMessage
            textFormat: Text.PlainText
            color: UI.orange
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "applyStatus"
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.screen.applyStatus
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    Component {
        id: oauthPicker

        RowLayout {
            spacing: 8
            // Each time this variant comes into view, the sign-in is checked.
            Component.onCompleted: card.screen.oauthPickerShown()

            MenuPicker {
                objectName: "oauthModelPicker"
                Layout.fillWidth: true
                Accessible.name: "OAuth model"
                model: card.screen.oauthChoices
                textRole: "displayName"
                currentIndex: card.screen.oauthIndex
                onActivated: index => card.screen.chooseOAuthModel(index)
            }
            CTAButton {
                objectName: "refreshOAuthModels"
                text: "Refresh"
                onClicked: card.screen.refreshOAuthModels()
            }
        }
    }
    Component {
        id: cloudPicker

        MenuPicker {
            objectName: "cloudModelPicker"
            Accessible.name: "Cloud model"
            model: card.screen.cloudChoices
            textRole: "displayName"
            currentIndex: card.screen.cloudIndex
            onActivated: index => card.screen.chooseCloudModel(index)
        }
    }
    Component {
        id: localPicker

        MenuPicker {
            objectName: "localModelPicker"
            Accessible.name: "Local model"
            model: card.screen.localChoices
            textRole: "displayName"
            currentIndex: card.screen.localIndex
            onActivated: index => card.screen.chooseLocalModel(index)
        }
    }
}
