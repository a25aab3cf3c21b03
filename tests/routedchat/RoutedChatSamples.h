#pragma once

#include "routedchat/RoutedChatTypes.h"

#include <QtCore/QSet>
#include <QtCore/QString>

// A long mixed-language request of about `bytes` UTF-8 bytes, with accents and analysis cues.
inline QString routedSamplePrompt(qsizetype bytes)
{
    const QString paragraph = QStringLiteral("  Analyse la stratégie de croissance, compare the risks and the café's "
                                             "quarterly numbers — then plan the next steps carefully.\n");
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
inline const QSet<QString> routedSampleAvailable{routedSampleMapping.economical, routedSampleMapping.reasoning,
                                                 routedSampleMapping.coding};
