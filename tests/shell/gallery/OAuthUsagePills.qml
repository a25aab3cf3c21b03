import QtQuick
import QtQuick.Layouts
import Quillmere.Shell
import Quillmere.ModelChoice

// The plan usage pill without a snapshot, loading, and with its first window 74, 75, 90 and 100 %
// used.
Rectangle {
    implicitWidth: 260
    implicitHeight: 480
    color: UI.bg2

    Component.onCompleted: {
        InstallerViewModel.models.inferenceMode = ModelsController.InferenceMode.OAuth
        InstallerViewModel.models.oauthUsageIsLoading = true
    }

    component ReportPill: OAuthUsagePill {
        property int used
        usage: OAuthUsagePillModel {
            report: '{"providers": [{"provider": "openai-codex", "displayName": "Codex", "plan": "Plus", '
                    + '"windows": [{"label": "5h", "usedPercent": ' + used + '}, {"label": "Week", "usedPercent": 12}]}]}'
        }
    }

    ColumnLayout {
        id: pills
        anchors.centerIn: parent
        spacing: 10

        OAuthUsagePill {
            usage: OAuthUsagePillModel {
                // A reply without a provider list gives no snapshot.
                report: '{}'
            }
        }
        OAuthUsagePill {}
        ReportPill { used: 74 }
        ReportPill { used: 75 }
        ReportPill { used: 90 }
        ReportPill { used: 100 }
    }
}
