#pragma once

#include "engine/RuntimeSnapshot.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The Help screen's tabs and what its setup status panel and guide derive from the state. Pure
// functions; colours are names of the palette's colours, as on the Home dashboard.
enum class HelpTab { StepByStep, Faq, HealthCommands };

// The raw value is the tab's identity and its segment title.
QString rawValue(HelpTab tab);
std::optional<HelpTab> helpTabFromRawValue(const QString &raw);

class HelpRules
{
public:
    HelpRules() = delete;

    // Every tab, in the order of the picker's segments.
    static QList<HelpTab> allTabs();

    // Columns of the step-by-step grid at a width: as many 260-point cards as fit with 10 points
    // between them, at least one.
    static int guideColumns(double width);

    // One of the panel's four checks.
    struct StatusLine
    {
        QString title;
        QString value;
        bool ok = false;
        friend bool operator==(const StatusLine &, const StatusLine &) = default;
    };
    // OpenClaw, Gateway, Model and Authentication, each following its own flag of the snapshot.
    static QList<StatusLine> statusLines(const RuntimeSnapshot &snapshot);
};
