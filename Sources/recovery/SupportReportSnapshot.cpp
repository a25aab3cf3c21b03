/*
 * Turns the snapshot's health state and issue list into the plain words that a support report
 * prints.
 */
#include "recovery/SupportReportSnapshot.h"

#include <QtCore/QStringList>

QString SupportReportSnapshot::healthLabel(Health health)
{
    switch (health) {
    case Health::Checking:
        return QStringLiteral("Checking");
    case Health::Ready:
        return QStringLiteral("Ready");
    case Health::Attention:
        return QStringLiteral("Needs attention");
    case Health::Blocked:
        return QStringLiteral("Blocked");
    }
    // The switch has no default, so only a value outside the enumeration gets here, and it reads
    // as "Checking".
    return QStringLiteral("Checking");
}

QString SupportReportSnapshot::issuesText() const
{
    QStringList parts;
    for (const Issue &issue : issues)
        parts.append(issue.title + QStringLiteral(": ") + issue.detail);
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(" | "));
}
