import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// Two cards side by side: the local model health check, and the advisor that ranks local models
// for this Mac and the chosen workload, each usable or downloadable with one click.
RowLayout {
    id: panel

    property LocalModelAdvisorModel advisor: LocalModelAdvisorModel {
        state: InstallerViewModel.models
    }

    spacing: 14

    component Card: Rectangle {
        default property alias content: cardColumn.data
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        implicitHeight: cardColumn.implicitHeight + 32
        radius: 14
        color: UI.cardSoft
        border.width: 1
        border.color: UI.lineSoft
        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
        }
    }
    component CapsuleBadge: Rectangle {
        property string text
        property color tone
        property real fill: 0.1
        implicitWidth: badgeText.implicitWidth + 12
        implicitHeight: badgeText.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(tone.r, tone.g, tone.b, fill)
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: parent.text
            textFormat: Text.PlainText
            color: parent.tone
            font.pixelSize: 9
            font.weight: Font.DemiBold
        }
    }

    Card {
        Text {
            text: "Model health check"
            color: UI.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Repeater {
            model: panel.advisor.healthRows
            delegate: Rectangle {
                id: health
                required property var modelData
                readonly property color tone: modelData.healthy ? UI.green : UI.orange
                Layout.fillWidth: true
                implicitHeight: healthRow.implicitHeight + 16
                radius: 8
                color: UI.card
                RowLayout {
                    id: healthRow
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 10
                    Icon {
                        symbol: health.modelData.icon
                        color: health.tone
                        size: 14
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            text: health.modelData.title
                            textFormat: Text.PlainText
                            color: UI.text
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        Text {
                            Layout.fillWidth: true
                            text: health.modelData.detail
                            textFormat: Text.PlainText
                            color: UI.muted
                            font.pixelSize: 10
                            maximumLineCount: 1
                            elide: Text.ElideMiddle
                        }
                    }
                    CapsuleBadge {
                        text: health.modelData.status
                        tone: health.tone
                        fill: 0.12
                    }
                }
            }
        }
    }

    Card {
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: "Smart local advisor"
                    color: UI.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    text: "Ranks models by workload, memory fit, speed, and tool use."
                    color: UI.muted
                    font.pixelSize: 10
                    wrapMode: Text.Wrap
                }
            }
            MenuPicker {
                objectName: "workloadPicker"
                Layout.preferredWidth: 160
                Accessible.name: "Best for"
                model: panel.advisor.workloads
                currentIndex: panel.advisor.workloadIndex
                onActivated: index => panel.advisor.chooseWorkload(index)
            }
            AbstractButton {
                objectName: "refreshRecommendations"
                implicitWidth: 26
                implicitHeight: 26
                enabled: !panel.advisor.refreshing
                opacity: enabled ? 1 : 0.4
                ToolTip.text: "Refresh model recommendations"
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                onClicked: panel.advisor.refreshCatalog()
                contentItem: Icon {
                    symbol: "arrow.clockwise"
                    color: UI.text
                    size: 14
                }
                background: null
                FocusRing {
                    shown: parent.visualFocus
                    shapeRadius: 4
                }
            }
        }
        Text {
            objectName: "catalogStatus"
            Layout.fillWidth: true
            text: panel.advisor.catalogLine
            textFormat: Text.PlainText
            color: UI.muted
            font.pixelSize: 10
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: panel.advisor.hardwareLine
            textFormat: Text.PlainText
            color: panel.advisor.hardwareSupported ? UI.muted : UI.orange
            font.pixelSize: 10
            wrapMode: Text.Wrap
        }
        Repeater {
            model: panel.advisor.recommendations
            delegate: AbstractButton {
                id: advice
                required property var modelData
                required property int index
                objectName: "advisorRow" + index
                Layout.fillWidth: true
                enabled: modelData.enabled
                implicitHeight: adviceRow.implicitHeight + 20
                leftPadding: 10
                rightPadding: 10
                ToolTip.text: modelData.rationale
                ToolTip.visible: hovered
                ToolTip.delay: 500
                Accessible.name: modelData.name
                onClicked: panel.advisor.useOrDownload(index)
                background: Rectangle {
                    radius: 10
                    color: UI.card
                    border.width: 1
                    border.color: advice.modelData.rank === 1 ? Qt.rgba(UI.green.r, UI.green.g, UI.green.b, 0.3) : UI.lineSoft
                }
                contentItem: RowLayout {
                    id: adviceRow
                    spacing: 10
                    ModelFamilyMark {
                        Layout.alignment: Qt.AlignTop
                        family: advice.modelData.family
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Flow {
                            Layout.fillWidth: true
                            spacing: 5
                            Text {
                                text: advice.modelData.name
                                textFormat: Text.PlainText
                                color: UI.text
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                            Repeater {
                                model: advice.modelData.badges
                                delegate: CapsuleBadge {
                                    required property var modelData
                                    text: modelData.text
                                    tone: UI[modelData.colour]
                                }
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: advice.modelData.detail
                            textFormat: Text.PlainText
                            color: UI.muted
                            font.pixelSize: 10
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            text: advice.modelData.rationale
                            textFormat: Text.PlainText
                            color: UI.muted
                            font.pixelSize: 10
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    Rectangle {
                        Layout.leftMargin: 8
                        implicitWidth: actionText.implicitWidth + 16
                        implicitHeight: actionText.implicitHeight + 8
                        radius: height / 2
                        color: UI.cardSoft
                        Text {
                            id: actionText
                            objectName: "advisorAction"
                            anchors.centerIn: parent
                            text: advice.modelData.action
                            textFormat: Text.PlainText
                            color: advice.modelData.actionMuted ? UI.muted : UI.accent
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                        }
                    }
                }
                FocusRing {
                    shown: advice.visualFocus
                    shapeRadius: 10
                }
            }
        }
    }
}
