#pragma once

#include "models/LocalModelCandidate.h"

#include <QtCore/QList>
#include <QtCore/QString>

// Large inputs of the goal engine, shared by its scaling tests and its benchmarks.
namespace GoalSamples {

// A work turn's reply of about `bytes` bytes: prose, then one progress block with many evidence
// entries.
inline QString progressReply(qsizetype bytes)
{
    const QString line = QStringLiteral("Checked the page, ran the smoke test and wrote the file again.\n");
    QString reply;
    reply.reserve(bytes + 1024);
    while (reply.size() < bytes / 2)
        reply += line;
    reply += QStringLiteral("<quillmere_progress>\n{\"status\":\"working\",\"summary\":\"progress\",\"evidence\":[");
    for (int index = 0; reply.size() < bytes; ++index)
        reply += QStringLiteral("%1\"ran test %2 and it passed\"").arg(index ? QStringLiteral(",") : QString()).arg(index);
    reply += QStringLiteral("],\"blockerKey\":null}\n</quillmere_progress>");
    return reply;
}

// A planning reply of about `bytes` bytes: a sentence, a fenced object whose steps carry many
// criteria, and a closing remark.
inline QString planReply(qsizetype bytes)
{
    QString reply = QStringLiteral("Here is the plan:\n```json\n{\"output\":{\"type\":\"Web page\",\"format\":\"HTML\","
                                   "\"location\":\"/Users/me/page.html\",\"launch\":\"Open it\","
                                   "\"completionCriteria\":[\"It works\"]},\"steps\":[");
    reply.reserve(bytes + 1024);
    const qsizetype perStep = bytes / 8;
    for (int step = 0; step < 8; ++step) {
        reply += QStringLiteral("%1{\"title\":\"Step %2\",\"outcome\":\"Done\",\"completionCriteria\":[")
                     .arg(step ? QStringLiteral(",") : QString())
                     .arg(step + 1);
        const qsizetype until = reply.size() + perStep;
        for (int index = 0; reply.size() < until; ++index)
            reply += QStringLiteral("%1\" criterion %2 holds \"").arg(index ? QStringLiteral(",") : QString()).arg(index);
        reply += QStringLiteral("]}");
    }
    reply += QStringLiteral("]}\n```\nGood luck.");
    return reply;
}

// `count` catalog entries that all fit and use tools well; the last one is the one to rate.
inline QList<LocalModelCandidate> goalCatalog(int count)
{
    QList<LocalModelCandidate> catalog;
    catalog.reserve(count);
    for (int index = 0; index < count; ++index) {
        LocalModelCandidate model;
        model.name = QStringLiteral("Model %1").arg(index);
        model.providerId = QStringLiteral("vendor/model-%1").arg(index);
        model.query = model.providerId + QStringLiteral("@q4_k_m");
        model.family = QStringLiteral("vendor");
        model.fileSizeGB = 2 + index % 7;
        model.maxContextK = 128;
        model.qualityScore = 3 + (index % 5) * 0.4;
        model.codingScore = 3;
        model.reasoningScore = 3 + (index % 3) * 0.5;
        model.speedScore = 4;
        model.toolUseScore = 4.5;
        catalog.append(model);
    }
    return catalog;
}

} // namespace GoalSamples
