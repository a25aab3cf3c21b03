import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Updates

// The three groups side by side: the app, the OpenClaw runtime and optional maintenance.
RowLayout {
    id: groups

    required property UpdatesScreenModel screen

    spacing: 10

    Repeater {
        model: groups.screen.cards
        delegate: UpdateGroupCard {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            title: modelData.title
            detail: modelData.detail
            status: modelData.status
            icon: modelData.icon
            primary: modelData.primary
            actionLabel: modelData.caption
            actionEnabled: modelData.enabled
            onAction: groups.screen.runCard(index)
        }
    }
}
