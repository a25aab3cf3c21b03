import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere.Shell

// A compact date-and-time choice: a field showing the date with hour and minute, which opens a
// month grid with hour and minute spin boxes. It shows `date` as bound and reports each choice
// through `picked(date)`, so the owner writes its field:
//     DateTimeField { date: form.atDate; onPicked: d => form.atDate = d }
Rectangle {
    id: field

    property date date: new Date()
    signal picked(date date)

    // The month the grid shows; follows the date each time the grid opens.
    property date shownMonth: new Date()

    function openCalendar() {
        field.shownMonth = new Date(field.date.getFullYear(), field.date.getMonth(), 1)
        calendar.open()
    }
    function choose(year, month, day, hours, minutes) {
        field.picked(new Date(year, month, day, hours, minutes))
    }

    // The hour and minute boxes, in the palette.
    component TimeSpin: SpinBox {
        editable: true
        implicitWidth: 104
        font.pixelSize: 12
        palette.base: UI.cardSoft
        palette.text: UI.text
        palette.button: UI.card
        palette.buttonText: UI.text
        palette.mid: UI.lineSoft
        palette.dark: UI.muted
        palette.highlight: UI.accent
        palette.highlightedText: "white"
    }
    component MonthButton: ToolButton {
        id: monthButton

        property string symbol

        implicitWidth: 30
        implicitHeight: 30
        contentItem: Icon {
            symbol: monthButton.symbol
            color: UI.text
            size: 12
        }
        background: Rectangle {
            radius: 6
            color: monthButton.hovered || monthButton.down ? UI.cardSoft : "transparent"
        }
        FocusRing {
            shown: monthButton.visualFocus
            shapeRadius: 6
        }
    }

    implicitWidth: 220
    implicitHeight: shown.implicitHeight + 14
    radius: 8
    color: UI.cardSoft
    border.width: 1
    border.color: calendar.opened ? UI.accent : UI.lineSoft
    Accessible.role: Accessible.Button
    Accessible.name: shown.text

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8
        Icon {
            symbol: "calendar"
            color: UI.muted
            size: 13
        }
        Text {
            id: shown

            objectName: "dateTimeText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: Qt.formatDateTime(field.date, "d MMM yyyy, HH:mm")
            color: UI.text
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: field.openCalendar()
    }

    Popup {
        id: calendar

        objectName: "dateTimeCalendar"
        y: field.height + 4
        padding: 12
        background: Rectangle {
            radius: 10
            color: UI.card
            border.width: 1
            border.color: UI.lineSoft
        }
        contentItem: ColumnLayout {
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                MonthButton {
                    objectName: "previousMonth"
                    Accessible.name: "Previous month"
                    symbol: "chevron.left"
                    onClicked: field.shownMonth = new Date(field.shownMonth.getFullYear(), field.shownMonth.getMonth() - 1, 1)
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: Qt.formatDate(field.shownMonth, "MMMM yyyy")
                    color: UI.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                MonthButton {
                    objectName: "nextMonth"
                    Accessible.name: "Next month"
                    symbol: "chevron.right"
                    onClicked: field.shownMonth = new Date(field.shownMonth.getFullYear(), field.shownMonth.getMonth() + 1, 1)
                }
            }
            DayOfWeekRow {
                Layout.fillWidth: true
                delegate: Text {
                    required property string shortName
                    textFormat: Text.PlainText
                    text: shortName
                    horizontalAlignment: Text.AlignHCenter
                    color: UI.muted
                    font.pixelSize: 11
                }
            }
            MonthGrid {
                objectName: "dateTimeMonthGrid"
                Layout.fillWidth: true
                month: field.shownMonth.getMonth()
                year: field.shownMonth.getFullYear()
                delegate: Rectangle {
                    required property int day
                    required property int month
                    required property int year
                    readonly property bool chosen: day === field.date.getDate() && month === field.date.getMonth()
                                                   && year === field.date.getFullYear()

                    implicitWidth: 30
                    implicitHeight: 26
                    radius: 6
                    // Tinted rather than filled, and the days of the months around in the muted
                    // colour rather than faded: every day reads clearly in either appearance.
                    color: chosen ? Qt.rgba(UI.accent.r, UI.accent.g, UI.accent.b, 0.22) : "transparent"
                    border.width: chosen ? 1 : 0
                    border.color: UI.accent
                    Text {
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: parent.day
                        color: parent.month === field.shownMonth.getMonth() ? UI.text : UI.muted
                        font.pixelSize: 12
                        font.weight: parent.chosen ? Font.DemiBold : Font.Normal
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: field.choose(parent.year, parent.month, parent.day, field.date.getHours(),
                                                field.date.getMinutes())
                    }
                }
            }
            RowLayout {
                spacing: 6
                Text {
                    text: "Time"
                    color: UI.muted
                    font.pixelSize: 12
                }
                TimeSpin {
                    objectName: "hourSpin"
                    from: 0
                    to: 23
                    value: field.date.getHours()
                    onValueModified: field.choose(field.date.getFullYear(), field.date.getMonth(), field.date.getDate(), value,
                                                  field.date.getMinutes())
                }
                Text {
                    text: ":"
                    color: UI.text
                }
                TimeSpin {
                    objectName: "minuteSpin"
                    from: 0
                    to: 59
                    value: field.date.getMinutes()
                    onValueModified: field.choose(field.date.getFullYear(), field.date.getMonth(), field.date.getDate(),
                                                  field.date.getHours(), value)
                }
            }
        }
    }
}
