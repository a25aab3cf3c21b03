#pragma once

#include "routedchat/RoutedChatTypes.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>
#include <utility>

// The pure decision logic of routed chat: the bounded texts the classifier sees, and the choice of
// one of the user's three models from the classifier's decision, overridden by a few visible word
// rules. No state, no input or output; any thread.
class RoutedChatPolicy
{
public:
    RoutedChatPolicy() = delete;

    // The classifier's prompt: the trimmed request, or a head-and-tail excerpt of at most 224 UTF-8
    // bytes when it has 225 or more; the flag tells which.
    static std::pair<QString, bool> excerpt(const QString &text);
    // The previous request trimmed and cut to 56 UTF-8 bytes; none when it is blank.
    static std::optional<QString> priorContext(const QString &text);

    // Throws RoutedChatError: routerUnavailable for a refused or incomplete decision,
    // invalidModelMapping for a mapping that cannot be used.
    static RoutedSelection select(const RoutedDecision &decision, const RoutedModelMapping &mapping,
                                  const QSet<QString> &availableModelIDs, const QString &prompt, bool excerpted);

    // Cuts between Unicode scalars so that the UTF-8 form has at most `limit` bytes.
    static QString utf8Prefix(const QString &text, qsizetype limit);
    static QString utf8Suffix(const QString &text, qsizetype limit);
};
