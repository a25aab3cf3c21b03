import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The FAQ tab: three sections, each its heading and its questions with their answers, all shown.
ColumnLayout {
    id: faq

    readonly property var sections: [
        // The password prompt and the app's self-update exist only on macOS.
        { heading: "Critical setup blockers", rows: ThisSystem.isMacOS ? [
            ["Terminal asks for Password. Which password is this?", "Your Mac user password. Nothing is shown while typing, this is normal on macOS."],
            ["Install says complete, but I get no replies.", "Open Install again, verify provider and key, then run Help > Health commands > Run Health Check."],
            ["I clicked Update Quillmere but UI did not change.", "From version 1.0.207, App update installs the verified release and relaunches Quillmere automatically. Install Quillmere in Applications or your user Applications folder. Earlier versions need one final DMG installation to receive this updater."]
        ] : [
            ["Install says complete, but I get no replies.", "Open Install again, verify provider and key, then run Help > Health commands > Run Health Check."]
        ] },
        { heading: "Common beginner questions", rows: [
            ["Where do I put my API key?", "Go to Install, pick your AI provider, paste the key in API Key, then click Verify."],
            ["Do I need credits to use Cloud LLM mode?", "Yes. API key mode needs active credits. OpenAI OAuth mode can work without manually pasting a key."],
            ["Cloud LLM or Local LLM: what should I choose first?", "Start with Cloud LLM for fastest setup. Use Local LLM if you want offline and private inference."],
            ["Can I switch modes after installation?", "Yes. Use the Cloud LLM/Local LLM switch and click Apply. You can switch anytime."]
        ] },
        { heading: "Performance and monitoring", rows: [
            ["How can I confirm Local LLM mode is really active?", "In top bar, mode should display LOCAL LLM. In Models, apply Local LLM mode and run a quick test message."],
            ["Why is Local mode slower on my machine?", "Large models use more RAM and swap. Pick a smaller model and run Fix My Speed in Control Center."],
            ["How do I reset safely without losing everything?", "Use Backup Config first in Help > Health commands, then run Quick Repair."]
        ] }
    ]

    spacing: 10

    RepeatedRows {
        spacing: 10
        Repeater {
            model: faq.sections
            delegate: Column {
                id: section

                required property var modelData

                width: parent ? parent.width : 0
                spacing: 10
                Text {
                    textFormat: Text.PlainText
                    text: section.modelData.heading
                    color: UI.accent
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: section.modelData.rows
                    delegate: FaqRow {
                        required property var modelData

                        width: section.width
                        question: modelData[0]
                        answer: modelData[1]
                    }
                }
            }
        }
    }
}
