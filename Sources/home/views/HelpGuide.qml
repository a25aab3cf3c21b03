import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The step-by-step tab: the recommended flow as six step cards in as many 260-point columns as fit,
// and the tip for when something feels stuck. Fixed texts; nothing here reacts to a click.
ColumnLayout {
    id: guide

    required property HelpScreenModel help
    readonly property var steps: [
        { title: "Choose runtime", detail: "Cloud LLM is fastest. OAuth LLM uses your OpenAI login. Local LLM runs through LM Studio.", icon: "slider.horizontal.3", tint: UI.blue },
        { title: "Install essentials", detail: "Open Install, pick your mode, then run Install Everything or the missing step only.", icon: "gearshape.2.fill", tint: UI.orange },
        { title: "Verify model", detail: "Open Models and apply the model you want before testing chat.", icon: "cpu.fill", tint: UI.purple },
        { title: "Send first message", detail: "Open OpenClaw Chat and send one short test message.", icon: "message.fill", tint: UI.green },
        { title: "Connect channels", detail: "Use Channels to connect Telegram, Discord, Slack, WhatsApp or another platform.", icon: "bubble.left.and.bubble.right.fill", tint: UI.indigo },
        { title: "Automate work", detail: "Use Agents, Cron Jobs, or Kanban once chat and channels are confirmed working.", icon: "calendar.badge.clock", tint: UI.accent }
    ]

    spacing: 12

    Text {
        text: "Recommended flow"
        color: UI.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    GridLayout {
        objectName: "guideGrid"
        Layout.fillWidth: true
        columns: guide.help.guideColumns(width)
        columnSpacing: 10
        rowSpacing: 10
        Repeater {
            model: guide.steps
            delegate: HelpStepCard {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 94
                number: index + 1
                title: modelData.title
                detail: modelData.detail
                icon: modelData.icon
                tint: modelData.tint
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: tip.implicitHeight + 24
        radius: 10
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
        ColumnLayout {
            id: tip
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            RowLayout {
                spacing: 6
                Icon {
                    symbol: "lightbulb.fill"
                    color: UI.yellow
                    size: 13
                }
                Text {
                    text: "When something feels stuck"
                    color: UI.yellow
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            Text {
                Layout.fillWidth: true
                text: "Run Health Check first, copy the report if needed, then use Quick Repair. Avoid reinstalling everything unless the report says the setup is missing."
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }
}
