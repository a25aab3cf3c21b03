#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// What a support report says of the runtime: the five things the application state's runtime
// snapshot knows at the time of the last check, which the state object copies in.
struct SupportReportSnapshot
{
    enum class Health { Checking, Ready, Attention, Blocked };

    struct Issue
    {
        QString title;
        QString detail;
    };

    QString openClawVersion;
    Health health = Health::Checking;
    QString routeLine;
    QString freshnessLabel;
    QList<Issue> issues;

    // "Checking", "Ready", "Needs attention", "Blocked"
    static QString healthLabel(Health health);
    // Each issue as "title: detail", joined with " | "; "none" without one.
    QString issuesText() const;
};
