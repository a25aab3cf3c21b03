#pragma once

#include "chat/ChatSession.h"

#include <QtCore/QList>

// The discussions of a returning user's history, newest first: `discussions` of `messages` messages
// each, the user's and the assistant's in turn, with the markdown a transcript draws.
inline QList<ChatSession> historyDiscussions(int discussions, int messages)
{
    QList<ChatSession> sessions;
    for (int d = 0; d < discussions; ++d) {
        ChatSession session = ChatSession::fresh(QStringLiteral("Discussion %1").arg(d + 1));
        for (int m = 0; m < messages; ++m) {
            session.messages.append(ChatMessage::make(
                m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                QStringLiteral("Message %1 of discussion %2: **bold**, `code`, a list\n- one\n- two\nand a line "
                               "long enough to wrap once or twice in the transcript of a normal window.")
                    .arg(m + 1)
                    .arg(d + 1)));
        }
        session.updatedAt = platform::ReferenceDate{double(800000000 - d)};
        sessions.append(session);
    }
    return sessions;
}
