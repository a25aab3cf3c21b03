/*
 * Builds the fixed inputs that the routed-chat tests share: a long prompt, a classifier decision,
 * a three-model map with its available set, and finished turns. The pieces agree with each other:
 * the turns reuse the decision's scores and name the map's reasoning model as both chosen and
 * used. The functions keep no state and return new values.
 */
#pragma once

#include "routedchat/RoutedChatTurn.h"
#include "routedchat/RoutedChatTypes.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

// A long mixed-language request of about `bytes` UTF-8 bytes, with accents and analysis cues.
inline QString routedSamplePrompt(qsizetype bytes)
{
    const QString paragraph = QStringLiteral("  Analyse la stratégie de croissance, compare the risks and the café's "
                                             "quarterly numbers — then plan the next steps carefully.\n");
    // The division rounds down, so one more copy is added: the text ends above `bytes` by at most
    // one paragraph, and 0 still gives one paragraph.
    return paragraph.repeated(bytes / paragraph.toUtf8().size() + 1);
}

// A complete decision of the local classifier for `route`, clearly ahead of the other kinds.
inline RoutedDecision routedSampleDecision(RoutedTask route = RoutedTask::reasoning)
{
    RoutedDecision decision;
    decision.status = QStringLiteral("ok");
    decision.route = route;
    decision.providerId = QStringLiteral("onnx");
    decision.routerModel = QStringLiteral("onnx/gliner2.5-small-v1");
    decision.probabilities = QMap<QString, double>{{QStringLiteral("economical"), 0.1},
                                                   {QStringLiteral("reasoning"), 0.8},
                                                   {QStringLiteral("coding"), 0.1}};
    return decision;
}

inline const RoutedModelMapping routedSampleMapping{QStringLiteral("openrouter/a"), QStringLiteral("openai/b"),
                                                    QStringLiteral("openai/c")};
// Built from the map above, so it must stay below it: the initialisation order follows the order
// of definition.
inline const QSet<QString> routedSampleAvailable{routedSampleMapping.economical, routedSampleMapping.reasoning,
                                                 routedSampleMapping.coding};

// A conversation of `count` finished turns, each with a reply of about 2 KB.
inline QList<RoutedChatTurn> routedSampleTurns(qsizetype count)
{
    const QString reply = QStringLiteral("The cheaper plan keeps the reserve; the faster one spends it — café, naïve. ")
                              .repeated(3);
    // The margin matches the scores: 0.8 for reasoning less 0.1 for the next kind gives 0.7.
    RoutedSelection selection{.routerTask = RoutedTask::reasoning, .task = RoutedTask::reasoning,
                              .modelID = routedSampleMapping.reasoning, .explanation = QStringLiteral("Analysis request"),
                              .routeMargin = 0.7, .routerModel = QStringLiteral("onnx/gliner2.5-small-v1"),
                              .probabilities = *routedSampleDecision().probabilities};
    QList<RoutedChatTurn> turns;
    turns.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        // Each turn gets a new id, and its time is 1 above the previous one, so the list is in
        // time order.
        turns.append({.id = QUuid::createUuid(), .prompt = QStringLiteral("Compare plan %1 with the last one").arg(index),
                      .createdAt = {800000000.0 + double(index)}, .selection = selection, .reply = reply,
                      .actualModelID = routedSampleMapping.reasoning, .inputTokens = 900, .outputTokens = 500,
                      .modelMatched = true});
    }
    return turns;
}
