#pragma once

#include "models/LocalModelMatch.h"
#include "engine/ProcessTable.h"

#include <QtCore/QList>
#include <QtCore/QString>

// Inputs of the machine-side passes at a chosen size, the same every time: a catalog of local
// models for the ranking, and process tables for the memory accounting (a wide machine of many
// small trees, and one deep chain under the gateway). Shared by the scaling test and the benchmarks.
inline QList<LocalModelScoringInput> localModelCatalogSample(int count)
{
    QList<LocalModelScoringInput> models;
    models.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double step = double(i % 97) / 97.0;
        models.append({QStringLiteral("Model %1").arg(i), 0.5 + 30.0 * step, 4 << (i % 7), 5.0 * step,
                       5.0 * (1 - step), 2.5, 5.0 * double(i % 13) / 13.0, 4.0, i % 2 == 0});
    }
    return models;
}

// `count` processes: LM Studio with helpers, a gateway with children, Node scripts and bystanders,
// in trees a few levels deep.
inline ProcessTable wideProcessTableSample(int count)
{
    ProcessTable table;
    table.reserve(count);
    const QString commands[] = {QStringLiteral("/Applications/LM Studio.app/Contents/MacOS/LM Studio"),
                                QStringLiteral("/opt/homebrew/bin/node"), QStringLiteral("openclaw-gateway"),
                                QStringLiteral("/bin/zsh"), QStringLiteral("/usr/libexec/some-daemon")};
    for (int i = 0; i < count; ++i) {
        const qint64 pid = i + 2;
        const qint64 parent = i % 4 == 0 ? 1 : pid - 1;
        const QString &command = commands[i % 5];
        const QString arguments = command.endsWith(QLatin1String("node"))
            ? command + QStringLiteral(" --max-old-space-size 4096 /opt/homebrew/lib/node_modules/openclaw/dist/index.js gateway")
            : command;
        table.append({pid, parent, 1024 + i % 4096, command, arguments, 501u});
    }
    return table;
}

// A gateway whose every process starts the next: a chain `count` deep, listed deepest first, the
// order in which a pass-by-pass widening needs the most passes.
inline ProcessTable deepChainSample(int count)
{
    ProcessTable table;
    table.reserve(count);
    for (int i = count - 1; i >= 0; --i) {
        const qint64 pid = i + 2;
        const QString command = i == 0 ? QStringLiteral("openclaw-gateway") : QStringLiteral("/bin/sh");
        table.append({pid, i == 0 ? 1 : pid - 1, 2048, command, command, 501u});
    }
    return table;
}
