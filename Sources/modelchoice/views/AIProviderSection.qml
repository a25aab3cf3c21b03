import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// The install options' provider section: the provider, its sign-in methods, help to get a key,
// the OpenRouter model and the key itself, or the OpenAI sign-in in the sign-in mode.
ColumnLayout {
    id: section

    property ProviderSetupModel provider: ProviderSetupModel {
        state: InstallerViewModel.models
    }

    spacing: 12

    component SoftCard: Rectangle {
        default property alias content: softColumn.data
        property alias spacing: softColumn.spacing
        Layout.fillWidth: true
        implicitHeight: softColumn.implicitHeight + 20
        radius: 8
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
        ColumnLayout {
            id: softColumn
            anchors.fill: parent
            anchors.margins: 10
        }
    }
    component MatrixRow: RowLayout {
        property string provider
        property string auth
        Layout.fillWidth: true
        Text { textFormat: Text.PlainText; text: parent.provider; color: UI.text; font.pixelSize: 11 }
        Item { Layout.fillWidth: true }
        Text { textFormat: Text.PlainText; text: parent.auth; color: UI.muted; font.pixelSize: 11 }
    }

    Text {
        text: "2. AI Provider"
        color: UI.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    Text {
        Layout.fillWidth: true
        text: section.provider.modeNote
        textFormat: Text.PlainText
        color: UI.muted
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
    RowLayout {
        spacing: 8
        Text { text: "Provider"; color: UI.text; font.pixelSize: 12 }
        MenuPicker {
            objectName: "providerPicker"
            Layout.preferredWidth: 200
            Accessible.name: "Provider"
            enabled: !section.provider.signInMode
            model: section.provider.providers
            currentIndex: section.provider.providerIndex
            onActivated: index => section.provider.chooseProvider(index)
        }
    }
    SoftCard {
        visible: section.provider.signInMode
        spacing: 10
        OAuthSetupAssistant {
            objectName: "inlineOAuthAssistant"
            Layout.fillWidth: true
        }
    }
    SoftCard {
        spacing: 6
        Text { text: "Provider auth methods"; color: UI.text; font.pixelSize: 11; font.weight: Font.DemiBold }
        MatrixRow { provider: "OpenAI"; auth: "OAuth available + API key" }
        MatrixRow { provider: "OpenRouter"; auth: "API key required" }
        MatrixRow { provider: "Anthropic"; auth: "API key required" }
        MatrixRow { provider: "Gemini"; auth: "API key required" }
        MatrixRow { provider: "xAI"; auth: "API key required" }
    }
    SoftCard {
        objectName: "providerQuickHelp"
        visible: section.provider.quickHelpShown
        spacing: 6
        Text { textFormat: Text.PlainText; text: section.provider.quickHelpTitle; color: UI.text; font.pixelSize: 11; font.weight: Font.DemiBold }
        Text {
            Layout.fillWidth: true
            text: section.provider.quickHelpLine
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        RowLayout {
            spacing: 8
            CTAButton {
                text: section.provider.providerSiteLabel
                onClicked: InstallerViewModel.models.openProviderURL()
            }
            CTAButton {
                text: "Open docs"
                onClicked: InstallerViewModel.models.openOpenClawDocs()
            }
        }
    }
    Loader {
        objectName: "openRouterModelPicker"
        Layout.fillWidth: true
        active: section.provider.modelPickerShown
        visible: active
        sourceComponent: ColumnLayout {
            spacing: 8
            // Each time the picker comes into view the catalog is asked for again.
            Component.onCompleted: InstallerViewModel.models.refreshOpenRouterModels()
            RowLayout {
                Layout.fillWidth: true
                Text { text: "OpenRouter catalog"; color: UI.muted; font.pixelSize: 11 }
                Item { Layout.fillWidth: true }
                Text { textFormat: Text.PlainText; text: section.provider.modelCount; color: UI.muted; font.pixelSize: 11 }
                CTAButton {
                    text: "Refresh"
                    onClicked: InstallerViewModel.models.refreshOpenRouterModels()
                }
            }
            MenuPicker {
                Layout.fillWidth: true
                visible: section.provider.hasLiveModels
                Accessible.name: "Model"
                model: section.provider.liveModels
                textRole: "displayName"
                currentIndex: section.provider.modelIndex
                onActivated: index => section.provider.chooseModel(index)
            }
            Text {
                visible: !section.provider.hasLiveModels
                text: "No OpenRouter models loaded yet. Click Refresh."
                color: UI.muted
                font.pixelSize: 12
            }
        }
    }
    ColumnLayout {
        visible: section.provider.keySection === ProviderSetupModel.SignInNote
        spacing: 8
        Text {
            text: "OAuth uses your ChatGPT/Codex account (no API key needed)."
            color: UI.muted
            font.pixelSize: 11
        }
        CTAButton {
            objectName: "signInWithOpenAI"
            text: "Sign in with OpenAI (OAuth)"
            onClicked: InstallerViewModel.models.showOAuthSetupAssistant = true
        }
    }
    ColumnLayout {
        objectName: "apiKeyForm"
        visible: section.provider.keySection === ProviderSetupModel.Form
        spacing: 8
        RowLayout {
            spacing: 8
            TextField {
                id: keyField
                objectName: "apiKeyField"
                Layout.preferredWidth: 320
                echoMode: TextInput.Password
                placeholderText: section.provider.keyPlaceholder
                color: UI.text
                placeholderTextColor: UI.muted
                font.pixelSize: 12
                background: Rectangle {
                    radius: 7
                    color: UI.card
                    border.width: 1
                    border.color: parent.activeFocus ? UI.accent : UI.lineSoft
                }
                // Return does nothing here; only the buttons act.
                Keys.onReturnPressed: event => event.accepted = true
                Keys.onEnterPressed: event => event.accepted = true
                onTextEdited: section.provider.setKey(text)
                Connections {
                    target: section.provider
                    function onKeyFieldCleared() { keyField.clear() }
                }
            }
            CTAButton {
                objectName: "verifyKey"
                visible: section.provider.verifyShown
                text: "Verify"
                enabled: section.provider.verifyEnabled
                onClicked: InstallerViewModel.models.verifyOpenRouterKey()
            }
        }
        Text {
            objectName: "keyStatus"
            visible: text.length > 0
            text: section.provider.keyStatus
            textFormat: Text.PlainText
            color: section.provider.keyStatusGood ? UI.green : UI.red
            font.pixelSize: 12
        }
    }
    Text {
        visible: section.provider.tokenNoteShown
        text: "Token will be auto-generated during installation"
        color: UI.muted
        font.pixelSize: 11
    }
}
