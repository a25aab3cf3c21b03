import QtQuick
import QtQuick.Controls

// An alert over the window or over a sheet: shown while `wanted`, modal, holding the focus while
// shown so that Tab stays among its own buttons and no key reaches what lies behind it. Escape
// answers it as its Cancel button does (`dismissed`) and closes only the alert, never a sheet under
// it. Clicks outside it close nothing.
//     AlertPopup { wanted: request.isPresented; onDismissed: answer(false); contentItem: RestoreConfirmationCard { … } }
Popup {
    id: alert

    property bool wanted: false

    // Escape closed the alert while its question still stood.
    signal dismissed()

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    background: null

    onWantedChanged: wanted ? open() : close()
    Component.onCompleted: if (wanted) open()
    onClosed: if (wanted) dismissed()
}
