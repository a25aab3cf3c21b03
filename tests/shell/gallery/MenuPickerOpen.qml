import QtQuick
import Quillmere.Shell

// A menu picker with its list open, as the chat header's model picker shows it: the chosen row in
// bold, the row under the pointer or the keys tinted.
Rectangle {
    implicitWidth: 360
    implicitHeight: 230
    color: UI.bg2

    // The list opens once the page is in a window.
    onParentChanged: if (parent) picker.popup.open()

    MenuPicker {
        id: picker

        x: 20
        y: 20
        width: 320
        model: ["openrouter/openai/gpt-5.4-mini", "openrouter/qwen/qwen3.8-flash", "openrouter/anthropic/claude-sonnet-5",
                "openai-codex/gpt-5.4"]
        currentIndex: 1
    }
}
