import QtQuick
import QtWebEngine
import Quillmere.Developer

// The project's page in an embedded web view, kept on the preview address. A new refresh id builds
// a fresh view that loads the address again; pages asking for pointer lock get the shim.
Item {
    id: root

    required property string urlString
    // The preview's reload token: each new value discards the page and builds another.
    property var refreshID
    // A load still running after this long is stopped.
    property int loadTimeoutMilliseconds: 60000
    readonly property WebEngineView webView: pages.count > 0 ? pages.itemAt(0) : null

    // Sends the page to the address when it shows anything else; a page that went elsewhere is
    // sent back.
    function update() {
        if (webView)
            loadInto(webView)
    }
    function loadInto(view) {
        if (DeveloperWebPreviewRules.shouldLoad(view.url, urlString))
            view.url = DeveloperWebPreviewRules.normalizedURL(urlString)
    }

    onUrlStringChanged: update()

    Repeater {
        id: pages

        model: [root.refreshID]

        WebEngineView {
            id: page

            objectName: "developerWebView"
            width: root.width
            height: root.height
            backgroundColor: "transparent"
            settings.javascriptCanOpenWindows: true
            settings.fullScreenSupportEnabled: true

            Component.onCompleted: {
                const shim = WebEngine.script()
                shim.name = "quillmere-pointer-lock"
                shim.sourceUrl = Qt.resolvedUrl("resources/pointer-lock-shim.js")
                shim.injectionPoint = WebEngineScript.DocumentCreation
                shim.worldId = WebEngineScript.MainWorld
                shim.runsOnSubFrames = true
                page.userScripts.insert(shim)
                root.loadInto(page) // after the shim, so that the first page has it too
            }
            onFullScreenRequested: request => request.accept()

            Timer {
                interval: root.loadTimeoutMilliseconds
                running: page.loading
                onTriggered: page.stop()
            }

            // Any button's press gives the page the keyboard, then goes on to the page.
            MouseArea {
                objectName: "developerWebViewFocus"
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onPressed: mouse => {
                    page.forceActiveFocus()
                    mouse.accepted = false
                }
            }
        }
    }
}
