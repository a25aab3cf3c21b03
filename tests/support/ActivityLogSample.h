#pragma once

#include <QtCore/QString>

// A log of about `bytes` characters of one repeated status line, as the Home activity feed reads.
inline QString activityLogSample(qsizetype bytes)
{
    const QString line = QStringLiteral("[OK] Channel telegram answered a probe in 120 ms\n");
    QString log;
    log.reserve(bytes + line.size());
    while (log.size() < bytes)
        log += line;
    return log;
}
