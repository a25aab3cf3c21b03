#pragma once

#include <QtCore/QString>

// A `cron list --all --json` output of `count` jobs in no order, shaped as OpenClaw 2026.9.6 prints
// them (schedules of the three kinds, payloads, deliveries, run times in milliseconds), after a
// plugin line, for the scaling test and the benchmark.
inline QString cronListSample(int count)
{
    QString output = QStringLiteral("[plugins] loaded 3 plugins\n{\"jobs\":[");
    for (int index = 0; index < count; ++index) {
        const int scrambled = int((quint64(index) * 7919u) % 100003u);
        const QString schedule = index % 3 == 0   ? QStringLiteral(R"({"kind":"cron","expr":"0 9 * * 1-5","tz":"Europe/Berlin"})")
                                 : index % 3 == 1 ? QStringLiteral(R"({"kind":"every","everyMs":1800000,"anchorMs":1573113})")
                                                  : QStringLiteral(R"({"kind":"at","at":"2026-12-12T16:16:52.878Z"})");
        if (index > 0)
            output += QLatin1Char(',');
        output += QStringLiteral(R"({"id":"job-%1","agentId":"main","name":"%2 %3","description":"Job number %1",)"
                                 R"("enabled":%4,"schedule":%5,"sessionTarget":"isolated","wakeMode":"now",)"
                                 R"("payload":{"kind":"agentTurn","message":"Report %1\n\nSay hello.","toolsAllow":["*"]},)"
                                 R"("delivery":{"mode":"announce","channel":"telegram","to":"%1"},"state":{"nextRunAtMs":1797092212878},)"
                                 R"("nextRunAtMs":1797092212878,"status":"idle"})")
                      .arg(index)
                      .arg(index % 2 ? QStringLiteral("report") : QStringLiteral("Report"))
                      .arg(scrambled)
                      .arg(index % 7 ? QStringLiteral("true") : QStringLiteral("false"))
                      .arg(schedule);
    }
    return output + QStringLiteral("],\"total\":%1,\"offset\":0,\"hasMore\":false}\n").arg(count);
}
