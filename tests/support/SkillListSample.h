/*
 * Builds the JSON text from the loop index alone, so the same count gives the same bytes.
 * Remainders of the index decide the varying fields, which mixes the combinations without any
 * random source.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

// A `skills list --json` output of `count` skills in no order, shaped as OpenClaw 2026.9.6 prints
// them (five requirement lists each, some with entries), for the scaling test and the benchmark.
inline QByteArray skillListSample(int count)
{
    QJsonArray skills;
    for (int index = 0; index < count; ++index) {
        // Spreads the numbers out: indexes 1, 2 and 13 give 7919, 15838 and 2944. As 100003 is
        // prime, numbers repeat only from index 100003 on; the 64-bit product keeps large indexes
        // from overflowing.
        const int scrambled = int((quint64(index) * 7919u) % 100003u);
        // Each third skill lacks one tool, and the same test makes it ineligible below, so the
        // fields agree: index 42 lacks "tool-2".
        const QJsonArray bins = index % 3 ? QJsonArray() : QJsonArray{QStringLiteral("tool-%1").arg(index % 40)};
        skills.append(QJsonObject{
            {QStringLiteral("name"), (index % 2 ? QStringLiteral("skill-%1") : QStringLiteral("Skill-%1")).arg(scrambled)},
            {QStringLiteral("description"), QStringLiteral("Does task number %1 for the agent").arg(index)},
            {QStringLiteral("eligible"), index % 3 != 0},
            {QStringLiteral("disabled"), false},
            {QStringLiteral("modelVisible"), index % 3 != 0},
            {QStringLiteral("userInvocable"), true},
            {QStringLiteral("commandVisible"), index % 5 == 0},
            {QStringLiteral("source"), index % 4 ? QStringLiteral("openclaw-bundled") : QStringLiteral("openclaw-workspace")},
            {QStringLiteral("bundled"), index % 4 != 0},
            {QStringLiteral("missing"), QJsonObject{{QStringLiteral("bins"), bins}, {QStringLiteral("anyBins"), QJsonArray()},
                                                    {QStringLiteral("env"), QJsonArray()}, {QStringLiteral("config"), QJsonArray()},
                                                    {QStringLiteral("os"), QJsonArray()}}},
        });
    }
    // QJsonObject sorts its keys, so the order written here does not show in the output.
    return QJsonDocument(QJsonObject{{QStringLiteral("workspaceDir"), QStringLiteral("/Users/ada/.openclaw/workspace")},
                                     {QStringLiteral("skills"), skills}})
        .toJson(QJsonDocument::Compact);
}
