import QtQuick
import QtQuick.Layouts
import Quillmere.Home
import Quillmere.Shell

// The Home dashboard: gateway, health, usage and channels at a glance, readiness, next steps,
// load on request, recent activity and shortcuts. Each showing refreshes it once. It is the window's
// first screen: plain Qt Quick and the kit's plain buttons, drawn before the controls library loads.
Rectangle {
    id: home

    // Set false where the refresh must not start (the gallery's fixed states).
    property bool refreshOnShow: true
    readonly property HomeDashboardModel dashboard: HomeDashboardModel {
        state: InstallerViewModel.home
        models: InstallerViewModel.models
        // Not on a hidden or minimised window, where nobody reads it.
        freshnessShown: healthCard.visible && home.Window.visibility !== Window.Hidden
                        && home.Window.visibility !== Window.Minimized
    }

    implicitWidth: 1000
    implicitHeight: 900
    radius: 18
    color: UI.card
    border.width: 1
    border.color: UI.lineSoft

    Component.onCompleted: if (refreshOnShow) dashboard.state.refreshHomeDashboard(false)

    // What stands below the fold of the window's usual size is built once a frame has shown the
    // screen, off the way of that first frame; a window that shows no frame builds it all the same.
    FirstFrameWatch {
        id: screenShown
        window: home.Window.window
    }
    component BelowTheFold: Loader {
        default property Component content

        Layout.fillWidth: true
        active: screenShown.shown
        sourceComponent: content
    }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        z: -1
        radius: parent.radius
        color: "black"
        opacity: 0.10
    }

    // It scrolls with no bars shown.
    Flickable {
        id: scroll

        objectName: "homeScroll"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: page.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: page
            x: 18
            y: 18
            width: scroll.width - 36
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 14
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        objectName: "screenTitle"
                        text: "HOME"
                        color: UI.text
                        font.family: UI.roundedFamily
                        font.pixelSize: 30
                        font.weight: Font.Bold
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Live dashboard for your OpenClaw setup: health, token usage, channels, active model, and recent events."
                        color: UI.muted
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }
                PlainCTAButton {
                    objectName: "controlCenterButton"
                    Layout.alignment: Qt.AlignTop
                    text: "Control Center"
                    onClicked: home.dashboard.state.core.screen = Navigation.ControlCenter
                }
                PlainCTAButton {
                    objectName: "homeRefreshButton"
                    Layout.alignment: Qt.AlignTop
                    primary: true
                    text: home.dashboard.refreshTitle
                    enabled: !home.dashboard.state.isRefreshingHome
                    onClicked: home.dashboard.state.refreshHomeDashboard()
                }
            }

            Text {
                objectName: "gatewayPortNotice"
                Layout.fillWidth: true
                visible: text !== ""
                text: home.dashboard.gatewayPortNotice
                textFormat: Text.PlainText
                color: UI.orange
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                DashboardKpiCard {
                    objectName: "gatewayCard"
                    title: "Gateway"
                    value: home.dashboard.gatewayValue
                    detail: home.dashboard.modelLabel
                    icon: "antenna.radiowaves.left.and.right"
                    tint: UI[home.dashboard.gatewayTint]
                }
                DashboardKpiCard {
                    id: healthCard
                    objectName: "healthCard"
                    title: "Health"
                    value: home.dashboard.healthTitle
                    detail: home.dashboard.healthDetail
                    icon: "heart.text.square.fill"
                    tint: UI[home.dashboard.healthTint]
                }
                DashboardUsageKpiCard {
                    dashboard: home.dashboard
                }
                DashboardKpiCard {
                    objectName: "channelsCard"
                    title: "Channels"
                    value: home.dashboard.channelsValue
                    detail: home.dashboard.channelsDetail
                    icon: "bubble.left.and.bubble.right.fill"
                    tint: UI.blue
                }
            }

            DashboardReadinessPanel {
                dashboard: home.dashboard
            }

            // The right column takes its 390 points first and the left one the rest: neither
            // follows what its panels would like, so a panel that changes its content (the
            // performance panel once measured) moves no column.
            RowLayout {
                Layout.fillWidth: true
                spacing: 14
                ColumnLayout {
                    objectName: "homeLeftColumn"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.alignment: Qt.AlignTop
                    spacing: 14
                    DashboardPanel {
                        title: "Next best actions"
                        icon: "checklist"
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 9
                            RepeatedRows {
                                spacing: 9
                                Repeater {
                                    objectName: "actionItems"
                                    model: home.dashboard.actionItems
                                    DashboardChecklistRow {
                                        width: parent ? parent.width : 0
                                        required property var modelData
                                        title: modelData.title
                                        detail: modelData.detail
                                        symbol: modelData.icon
                                        tint: UI[modelData.tint]
                                        onClicked: home.dashboard.open(modelData.target)
                                    }
                                }
                            }
                        }
                    }
                    DashboardPanel {
                        title: "System load"
                        icon: "gauge.with.dots.needle.bottom.50percent"
                        HomePerformancePanel {
                            dashboard: home.dashboard
                        }
                    }
                    DashboardPanel {
                        title: "Recent activity"
                        icon: "clock.arrow.circlepath"
                        BelowTheFold {
                            ColumnLayout {
                                spacing: 8
                                RepeatedRows {
                                    spacing: 8
                                    Repeater {
                                        objectName: "activityItems"
                                        model: home.dashboard.activityItems
                                        DashboardFeedRow {
                                            width: parent ? parent.width : 0
                                            required property var modelData
                                            source: modelData.source
                                            text: modelData.text
                                            detail: modelData.detail
                                            icon: modelData.icon
                                            tint: modelData.tint
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                ColumnLayout {
                    objectName: "homeRightColumn"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 390
                    Layout.maximumWidth: 390
                    Layout.alignment: Qt.AlignTop
                    spacing: 14
                    DashboardPanel {
                        title: "Working now"
                        icon: "checkmark.seal.fill"
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 9
                            RepeatedRows {
                                spacing: 9
                                Repeater {
                                    objectName: "workingRows"
                                    model: home.dashboard.workingRows
                                    DashboardWorkingRow {
                                        width: parent ? parent.width : 0
                                        required property var modelData
                                        title: modelData.title
                                        value: modelData.value
                                        symbol: modelData.icon
                                        healthy: modelData.healthy
                                        onClicked: home.dashboard.open(modelData.target)
                                    }
                                }
                            }
                        }
                    }
                    DashboardPanel {
                        title: "Operations"
                        icon: "bolt.horizontal.circle.fill"
                        HomeOperationsGroup { dashboard: home.dashboard }
                    }
                    DashboardPanel {
                        title: "Configuration"
                        icon: "slider.horizontal.3"
                        BelowTheFold {
                            HomeConfigurationGroup { dashboard: home.dashboard }
                        }
                    }
                    DashboardPanel {
                        title: "Quick actions"
                        icon: "square.grid.2x2.fill"
                        BelowTheFold {
                            HomeQuickActions {
                                objectName: "quickActions"
                                dashboard: home.dashboard
                            }
                        }
                    }
                }
            }
            Item { implicitHeight: 18 }
        }
    }
}
