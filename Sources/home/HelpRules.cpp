/*
 * Supplies the tab titles, grid column count and status rows of a help screen. Titles double as
 * identifiers: helpTabFromRawValue compares the text with rawValue of the tabs in allTabs, so a
 * tab left out of that list can't be found by its title. Nothing is stored between calls.
 */
#include "home/HelpRules.h"

#include <algorithm>
#include <cmath>

QString rawValue(HelpTab tab)
{
    switch (tab) {
    case HelpTab::StepByStep: return QStringLiteral("Step by step");
    case HelpTab::Faq: return QStringLiteral("FAQ");
    case HelpTab::HealthCommands: return QStringLiteral("Health commands");
    }
    return {};
}

std::optional<HelpTab> helpTabFromRawValue(const QString &raw)
{
    for (const HelpTab tab : HelpRules::allTabs())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QList<HelpTab> HelpRules::allTabs()
{
    return {HelpTab::StepByStep, HelpTab::Faq, HelpTab::HealthCommands};
}

int HelpRules::guideColumns(double width)
{
    constexpr double minimumCard = 260;
    constexpr double spacing = 10;
    // A row of n cards takes 260n + 10(n - 1) points, so one extra spacing makes the width
    // divisible by 270: 800 gives 810 / 270 = 3 columns, 799 gives 2, and 100 gives 0, raised to
    // 1.
    return std::max(1, int(std::floor((width + spacing) / (minimumCard + spacing))));
}

QList<HelpRules::StatusLine> HelpRules::statusLines(const RuntimeSnapshot &snapshot)
{
    // The Gateway row takes its text from gatewayState() but its ok flag from gatewayReady.
    return {
        {QStringLiteral("OpenClaw"), snapshot.openClawVersion, snapshot.openClawInstalled},
        {QStringLiteral("Gateway"), [&snapshot] {
             switch (snapshot.gatewayState()) {
             case GatewayState::Checking: return QStringLiteral("Checking...");
             case GatewayState::Online: return QStringLiteral("Running");
             case GatewayState::NotAnswering: return QStringLiteral("Not answering");
             case GatewayState::Offline: break;
             }
             return QStringLiteral("Offline");
         }(),
         snapshot.gatewayReady},
        {QStringLiteral("Model"), snapshot.modelID, snapshot.modelReady},
        {QStringLiteral("Authentication"), snapshot.authLabel, snapshot.authReady},
    };
}
