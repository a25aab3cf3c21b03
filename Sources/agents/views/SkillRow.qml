import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Agents

// One skill: its icon, name, three badges, description and footer, and at its end "Install" (a
// ClawHub result) or "Test" and "Repair" (an installed skill).
Rectangle {
    id: row

    required property string name
    required property string description
    required property string emoji
    required property bool clawHubOrigin
    required property bool isActive
    required property bool disabled
    required property bool eligible
    required property string footer
    required property SkillsScreenModel screen
    // Rows of ClawHub results install; installed rows test and repair.
    required property bool installPanel

    objectName: "skillRow_" + name
    implicitHeight: content.implicitHeight + 20
    radius: 10
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 10
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 34
            implicitHeight: 34
            radius: 8
            color: UI.card
            Text {
                visible: row.emoji !== ""
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: row.emoji
                font.pixelSize: 18
            }
            Icon {
                visible: row.emoji === ""
                anchors.centerIn: parent
                symbol: "wand.and.stars"
                color: UI.accent
                size: 15
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 5
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.name
                color: UI.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Flow {
                objectName: "skillBadges"
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: row.screen.badges(row.clawHubOrigin, row.isActive, row.disabled, row.eligible, row.installPanel)
                    delegate: CapsuleBadge {
                        required property var modelData
                        label: modelData.label
                        icon: modelData.icon
                        tint: UI[modelData.tint]
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.description !== "" ? row.description : "No description available."
                color: UI.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.footer
                color: Qt.rgba(UI.muted.r, UI.muted.g, UI.muted.b, 0.85)
                font.pixelSize: 10
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        CTAButton {
            objectName: "installButton"
            visible: row.installPanel
            Layout.alignment: Qt.AlignTop
            text: InstallerViewModel.skills.installingSkillName === row.name ? "Installing..." : "Install"
            enabled: InstallerViewModel.skills.installingSkillName === ""
            onClicked: InstallerViewModel.skills.installSkill(row.name)
        }
        RowLayout {
            visible: !row.installPanel
            Layout.alignment: Qt.AlignTop
            Layout.minimumWidth: 160
            spacing: 7
            Item {
                Layout.fillWidth: true
            }
            CompactChatButton {
                objectName: "testButton"
                text: InstallerViewModel.skills.testingSkillName === row.name ? "Testing" : "Test"
                symbol: "checkmark.seal"
                enabled: InstallerViewModel.skills.testingSkillName === ""
                onClicked: InstallerViewModel.skills.testSkill(row.name)
            }
            CompactChatButton {
                objectName: "repairButton"
                text: "Repair"
                symbol: "wrench.and.screwdriver"
                enabled: !InstallerViewModel.skills.skillsIsLoading
                onClicked: InstallerViewModel.skills.repairSkill(row.name)
            }
        }
    }
}
