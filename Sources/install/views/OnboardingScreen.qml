import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Install

// The first-run guide: four steps of a setup and the two ways on. Either button records that the
// guide has been seen, so the application starts on Home from then on.
Item {
    implicitHeight: guide.implicitHeight + 20

    ColumnLayout {
        id: guide
        objectName: "onboardingGuide"
        x: Math.max(8, (parent.width - width) / 2)
        y: 10
        width: Math.min(940, parent.width - 16)
        spacing: 16

        Text {
            text: "Welcome to Quillmere"
            color: UI.text
            font.family: UI.roundedFamily
            font.pixelSize: 34
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: "Quick first-run setup. This guide appears only once."
            color: UI.muted
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            HelpStepCard {
                Layout.fillWidth: true
                number: 1
                title: "Choose your mode"
                detail: "Cloud LLM uses API keys. OAuth LLM uses ChatGPT/Codex login. Local LLM runs offline."
                icon: "slider.horizontal.3"
                tint: UI.accent
            }
            HelpStepCard {
                Layout.fillWidth: true
                number: 2
                title: "Pick provider auth"
                detail: "Cloud LLM supports OpenRouter/OpenAI/Anthropic/Gemini/xAI. OAuth LLM uses OpenAI."
                icon: "person.badge.key"
                tint: UI.orange
            }
            HelpStepCard {
                Layout.fillWidth: true
                number: 3
                title: "Run installation"
                detail: "Go to Install and click Install Everything."
                icon: "gearshape.2.fill"
                tint: UI.red
            }
            HelpStepCard {
                Layout.fillWidth: true
                number: 4
                title: "Verify success"
                detail: "Send one test message from Dashboard."
                icon: "checkmark.message.fill"
                tint: UI.green
            }
        }
        RowLayout {
            spacing: 10
            CTAButton {
                objectName: "startSetup"
                text: "Start Setup"
                primary: true
                // The options open with the install mode and step states as they stand.
                onClicked: InstallerViewModel.completeOnboarding(Navigation.Options)
            }
            CTAButton {
                objectName: "skipToDashboard"
                text: "Skip to Dashboard"
                onClicked: InstallerViewModel.completeOnboarding(Navigation.Home)
            }
        }
        Text {
            Layout.fillWidth: true
            text: "You can reopen this guide anytime from Help."
            color: UI.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
