import QtQuick
import QtQuick.Controls
import Quillmere.Shell
import Quillmere.Chat

// The cloud header's chat model picker. Only a pick applies a model: the selection also follows
// the state when it changes for other reasons, which must not write OpenClaw's configuration.
MenuPicker {
    id: picker

    required property ChatHeaderModel header

    Accessible.name: "Chat model"
    ToolTip.text: "Choose the model for OpenClaw Chat"
    ToolTip.visible: hovered
    ToolTip.delay: 500
    model: header.chatModelChoices
    textRole: "displayName"
    currentIndex: header.chatModelIndex
    enabled: !InstallerViewModel.chat.chatIsSending
    onActivated: index => header.chooseChatModel(index)
    Component.onCompleted: header.chatModelPickerShown()
}
