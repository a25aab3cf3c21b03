import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.RoutedChat

// The router's readiness and setup, the map of the three routes to chat models, and once the
// router is ready the GPT-6 map in one step. Progress and failures read in the status line.
Rectangle {
    id: configuration

    required property RoutedChatScreenModel screen
    // The model map's group starts closed at every showing; only the user opens it.
    property bool mapOpen: false

    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 14
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Icon {
                objectName: "routerIcon"
                symbol: configuration.screen.chat.routerReady ? "checkmark.shield.fill" : "cpu"
                color: configuration.screen.chat.routerReady ? UI.green : UI.accent
                size: 16
            }
            Text {
                objectName: "routerStatus"
                Layout.fillWidth: true
                text: configuration.screen.chat.status
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: UI.text
                font.pixelSize: 12
            }
            CompactChatButton {
                objectName: "setupButton"
                primary: true
                text: configuration.screen.setupLabel
                enabled: configuration.screen.setupEnabled
                onClicked: configuration.screen.setupRouter()
            }
        }

        DisclosureTitle {
            objectName: "modelMapToggle"
            Layout.fillWidth: true
            open: configuration.mapOpen
            onClicked: configuration.mapOpen = !configuration.mapOpen
        }
        ColumnLayout {
            objectName: "modelMap"
            Layout.fillWidth: true
            visible: configuration.mapOpen
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 12
                RoutedModelPicker {
                    objectName: "economicalPicker"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    caption: "Simple · economical"
                    rows: configuration.screen.pickerRows
                    currentIndex: configuration.screen.economicalRow
                    onChosen: id => configuration.screen.economicalModel = id
                }
                RoutedModelPicker {
                    objectName: "reasoningPicker"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    caption: "Analysis · stronger"
                    rows: configuration.screen.pickerRows
                    currentIndex: configuration.screen.reasoningRow
                    onChosen: id => configuration.screen.reasoningModel = id
                }
                RoutedModelPicker {
                    objectName: "codingPicker"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    caption: "Code"
                    rows: configuration.screen.pickerRows
                    currentIndex: configuration.screen.codingRow
                    onChosen: id => configuration.screen.codingModel = id
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 2
                text: "Choose at least two different available models. A close or unclear local decision uses the Analysis model. The Code slot may use the same model as Analysis."
                wrapMode: Text.Wrap
                color: UI.muted
                font.pixelSize: 10
            }
        }

        RowLayout {
            objectName: "gpt6Row"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: configuration.screen.chat.routerReady
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: "GPT-6 routing"
                    color: UI.text
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: "Luna for simple requests · Astra for analysis · Sol for code. The decision stays on " + ThisSystem.machine + "; chat usage follows your OpenAI account or API billing."
                    wrapMode: Text.Wrap
                    color: UI.muted
                    font.pixelSize: 10
                }
            }
            CompactChatButton {
                objectName: "gpt6Button"
                text: configuration.screen.gpt6Label
                enabled: configuration.screen.gpt6Enabled
                onClicked: configuration.screen.pressGPT6()
            }
        }
    }

    // The disclosure group's title row.
    component DisclosureTitle: AbstractButton {
        id: disclosure

        property bool open: false

        Accessible.name: text
        text: "Choose which chat model handles each task"
        contentItem: RowLayout {
            spacing: 6
            Icon {
                symbol: disclosure.open ? "chevron.down" : "chevron.right"
                color: UI.muted
                size: 10
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: disclosure.text
                color: UI.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
        FocusRing {
            shown: disclosure.visualFocus
            shapeRadius: 4
        }
    }
}
