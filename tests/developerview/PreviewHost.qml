import QtQuick
import QtWebEngine
import Quillmere.Developer

// The preview as a panel places it, with a way for the tests to run scripts in its page.
Item {
    id: host

    required property string urlString
    property int results: 0
    // Pages that finished loading, in any web view the preview has built.
    property int loads: 0
    property var lastResult

    function run(script) {
        preview.webView.runJavaScript(script, result => {
            host.lastResult = result
            host.results += 1
        })
    }

    Connections {
        target: preview.webView
        function onLoadingChanged(request) {
            if (request.status === WebEngineView.LoadSucceededStatus)
                host.loads += 1
        }
    }
    Item {
        objectName: "elsewhere"
        focus: true
    }
    DeveloperWebPreview {
        id: preview
        objectName: "preview"
        anchors.fill: parent
        urlString: host.urlString
        refreshID: "first"
    }
}
