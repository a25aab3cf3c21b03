import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.Developer

// The preview: the project's name and folder, the address, the server's controls and status, and
// the page in a desktop or phone frame while the server runs. The web view lives only then, and is
// rebuilt for each new refresh id; the device changes only its frame.
Rectangle {
    id: panel

    required property DeveloperScreenModel workspace
    readonly property bool mobile: InstallerViewModel.developer.developerPreviewDevice === "mobile"

    color: UI.card

    component BarField: TextField {
        color: UI.text
        placeholderTextColor: UI.muted
        leftPadding: 10
        rightPadding: 10
        topPadding: 7
        bottomPadding: 7
        selectByMouse: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 10
            spacing: 10
            Text {
                text: "Project"
                color: UI.muted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            BarField {
                objectName: "projectNameField"
                Layout.fillWidth: true
                placeholderText: "Project name"
                text: InstallerViewModel.developer.developerProjectName
                font.pixelSize: 13
                font.weight: Font.DemiBold
                onTextEdited: InstallerViewModel.developer.developerProjectName = text
                onAccepted: InstallerViewModel.developer.syncDeveloperProjectFolder(true)
                background: Rectangle {
                    radius: 8
                    color: UI.cardSoft
                    border.width: 1
                    border.color: UI.lineSoft
                }
            }
            DeveloperToolbarButton {
                objectName: "renameFolderButton"
                title: "Rename folder"
                symbol: "arrow.triangle.2.circlepath"
                onClicked: InstallerViewModel.developer.syncDeveloperProjectFolder(true)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 10
            spacing: 8
            BarField {
                id: addressField

                objectName: "previewAddressField"
                Layout.fillWidth: true
                // Room for the host and port at least, whatever the buttons beside it take.
                Layout.minimumWidth: 150
                placeholderText: "http://localhost:5173"
                text: InstallerViewModel.developer.developerPreviewURL
                font.family: "monospace"
                font.pixelSize: 12
                // Unless it is being edited, the address is cut on the scheme's side, so that the
                // host and port read whole; the whole address is in the tooltip.
                color: activeFocus ? UI.text : "transparent"
                ToolTip.text: text
                ToolTip.visible: addressShown.truncated && hovered && !activeFocus
                ToolTip.delay: 400
                Text {
                    id: addressShown

                    objectName: "previewAddressShown"
                    x: addressField.leftPadding
                    y: addressField.topPadding
                    width: addressField.width - addressField.leftPadding - addressField.rightPadding
                    height: addressField.height - addressField.topPadding - addressField.bottomPadding
                    visible: !addressField.activeFocus
                    text: addressField.text
                    textFormat: Text.PlainText
                    color: UI.text
                    font: addressField.font
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideLeft
                    maximumLineCount: 1
                }
                onTextEdited: InstallerViewModel.developer.developerPreviewURL = text
                onAccepted: panel.workspace.refreshPreview()
                background: Rectangle {
                    radius: 8
                    color: UI.card
                    border.width: 1
                    border.color: UI.lineSoft
                }
            }
            DeveloperIconButton {
                objectName: "runPreviewIcon"
                symbol: "play.fill"
                tooltip: "Run preview"
                onClicked: InstallerViewModel.developer.developerRunPreview(true)
            }
            DeveloperIconButton {
                objectName: "stopPreviewIcon"
                symbol: "stop.fill"
                tooltip: "Stop preview"
                onClicked: InstallerViewModel.developer.developerStopPreview()
            }
            DeveloperIconButton {
                objectName: "desktopPreviewButton"
                symbol: "desktopcomputer"
                tooltip: "Desktop preview"
                onClicked: InstallerViewModel.developer.developerPreviewDevice = "desktop"
            }
            DeveloperIconButton {
                objectName: "mobilePreviewButton"
                symbol: "iphone"
                tooltip: "Mobile preview"
                onClicked: InstallerViewModel.developer.developerPreviewDevice = "mobile"
            }
            DeveloperIconButton {
                objectName: "openInBrowserButton"
                symbol: "arrow.up.right.square"
                tooltip: "Open in browser"
                onClicked: InstallerViewModel.developer.developerOpenExternalPreview()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 10
            spacing: 8
            Icon {
                objectName: "previewStatusMark"
                // Marked only while the server runs, whatever its output says.
                symbol: panel.workspace.previewRunning ? "checkmark.circle.fill" : "circle"
                color: panel.workspace.previewRunning ? UI.green : UI.muted
                size: 11
            }
            Text {
                objectName: "previewStatus"
                Layout.fillWidth: true
                text: InstallerViewModel.developer.developerPreviewStatus
                textFormat: Text.PlainText
                color: UI.text
                font.pixelSize: 11
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.maximumWidth: panel.width * 0.45
                text: InstallerViewModel.developer.developerProjectPath
                textFormat: Text.PlainText
                color: UI.muted
                font.family: "monospace"
                font.pixelSize: 10
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        Rectangle {
            objectName: "previewPage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: panel.workspace.previewRunning
            color: Qt.rgba(0, 0, 0, panel.mobile ? 0.08 : 0)

            Rectangle {
                id: frame

                objectName: "previewFrame"
                anchors.horizontalCenter: parent.horizontalCenter
                width: panel.mobile ? Math.min(390, parent.width) : parent.width
                height: parent.height
                radius: panel.mobile ? 18 : 0
                color: "black"
                clip: true

                // The web engine is reached only while a page shows: its view is made from its file
                // then, with the address it starts on.
                Loader {
                    id: webView

                    objectName: "webViewLoader"
                    anchors.fill: parent
                    active: panel.workspace.previewRunning
                    onActiveChanged: load()
                    Component.onCompleted: load()
                    function load() {
                        if (active)
                            setSource("DeveloperWebPreview.qml", {"urlString": InstallerViewModel.developer.developerPreviewURL,
                                                                  "refreshID": InstallerViewModel.developer.developerPreviewRefreshID})
                    }
                    Binding {
                        target: webView.item
                        when: webView.item !== null
                        property: "urlString"
                        value: InstallerViewModel.developer.developerPreviewURL
                    }
                    Binding {
                        target: webView.item
                        when: webView.item !== null
                        property: "refreshID"
                        value: InstallerViewModel.developer.developerPreviewRefreshID
                    }
                }
            }
            Rectangle {
                anchors.fill: frame
                radius: frame.radius
                color: "transparent"
                border.width: 1
                border.color: panel.mobile ? UI.lineSoft : "transparent"
            }
        }
        Rectangle {
            objectName: "previewStopped"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !panel.workspace.previewRunning
            color: Qt.rgba(UI.cardSoft.r, UI.cardSoft.g, UI.cardSoft.b, 0.45)

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(460, parent.width - 40)
                spacing: 14
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    symbol: "play.rectangle"
                    color: UI.muted
                    size: 34
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Preview is stopped"
                    color: UI.text
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Run the project to see generated code here. Quillmere uses the existing project scripts and keeps the preview inside this workspace."
                    color: UI.muted
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
                CTAButton {
                    objectName: "stoppedRunPreviewButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Run preview"
                    symbol: "play.fill"
                    primary: true
                    onClicked: InstallerViewModel.developer.developerRunPreview(true)
                }
            }
        }
    }
}
