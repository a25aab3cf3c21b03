import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// The Usage screen: a rough monthly budget for paid cloud models. The slider sets the expected
// volume; the figures follow on "Refresh estimate" or the next visit.
Rectangle {
    id: center

    implicitWidth: 900
    implicitHeight: 720
    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    Component.onCompleted: InstallerViewModel.home.refreshUsageCostEstimate()

    component Box: Rectangle {
        default property alias content: boxColumn.data

        Layout.fillWidth: true
        implicitHeight: boxColumn.implicitHeight + 24
        radius: 10
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft

        ColumnLayout {
            id: boxColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
        }
    }

    Rectangle {
        anchors.fill: parent
        z: -1
        radius: parent.radius
        color: "black"
        opacity: 0.10
        anchors.topMargin: 3
        anchors.bottomMargin: -3
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "screenTitle"
                    text: "BUDGET ESTIMATOR (OPTIONAL)"
                    color: UI.text
                    font.family: UI.roundedFamily
                    font.pixelSize: 28
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: "Use this only if you pay for Cloud LLM API usage and want a rough monthly estimate."
                    color: UI.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            Rectangle {
                implicitWidth: cost.implicitWidth + 20
                implicitHeight: cost.implicitHeight + 12
                radius: height / 2
                color: UI.cardSoft
                Text {
                    id: cost
                    objectName: "costPill"
                    anchors.centerIn: parent
                    text: "$" + InstallerViewModel.home.estimatedMonthlyCostUSD.toFixed(2) + " / month"
                    textFormat: Text.PlainText
                    color: UI.accent
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }

        Box {
            Text {
                text: "When to use this"
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                text: "• You use paid Cloud LLM models (OpenRouter/OpenAI/Anthropic/etc.)\n• You want a rough monthly budget\n• You want to compare cheap vs expensive model usage"
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
            Text {
                text: "If you run local-only models, you can ignore this page."
                color: UI.accent
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }

        Box {
            Text {
                objectName: "tokensCaption"
                text: "Estimated monthly tokens: " + InstallerViewModel.home.estimatedMonthlyTokensM.toFixed(1) + "M"
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Slider {
                objectName: "tokensSlider"
                Layout.fillWidth: true
                from: 0.1
                to: 50
                stepSize: 0.1
                snapMode: Slider.SnapAlways
                value: InstallerViewModel.home.estimatedMonthlyTokensM
                palette.dark: UI.accent
                palette.midlight: UI.lineSoft
                palette.light: UI.card
                Accessible.name: "Estimated monthly tokens"
                // Only the user's moves write the volume; the figures wait for the next refresh.
                onMoved: InstallerViewModel.home.estimatedMonthlyTokensM = Math.round(value * 10) / 10
                FocusRing {
                    shown: parent.visualFocus
                    shapeRadius: 4
                }
            }
            RowLayout {
                spacing: 10
                CTAButton {
                    objectName: "refreshEstimate"
                    text: "Refresh estimate"
                    primary: true
                    onClicked: InstallerViewModel.home.refreshUsageCostEstimate()
                }
                Text {
                    objectName: "costAdvice"
                    Layout.fillWidth: true
                    text: InstallerViewModel.home.costAdvice
                    textFormat: Text.PlainText
                    color: UI.muted
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }

        Text {
            text: "Estimator log"
            color: UI.muted
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 80
            radius: 10
            color: UI.cardSoft
            border.width: 1
            border.color: UI.lineSoft

            ScrollView {
                id: logScroll
                anchors.fill: parent
                anchors.margins: 12
                contentWidth: availableWidth
                ScrollBar.vertical.policy: ScrollBar.AlwaysOff
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                clip: true

                Text {
                    objectName: "estimatorLog"
                    width: logScroll.availableWidth
                    text: InstallerViewModel.home.usageLogs.length > 0 ? InstallerViewModel.home.usageLogs : "No estimate run yet."
                    textFormat: Text.PlainText
                    color: UI.text
                    font.family: "monospace"
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
