import QtQuick
import QtQuick.Layouts
import Quillmere.Shell

// The channel to deliver to, from the usable channels, and the optional account.
RowLayout {
    id: row

    property var options: []
    property int currentIndex: -1
    property string account
    signal channelActivated(int index)
    signal accountEdited(string account)

    spacing: 8

    FormMenuPicker {
        objectName: "channelPicker"
        model: row.options
        currentIndex: row.currentIndex
        onActivated: index => row.channelActivated(index)
    }
    FormTextInput {
        objectName: "accountField"
        Layout.preferredWidth: 170
        text: row.account
        placeholderText: "Account ID optional"
        onTextEdited: row.accountEdited(text)
    }
}
