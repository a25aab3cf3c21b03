#pragma once

#include "chat/ChatMessage.h"
#include "developer/DeveloperGitStatus.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// What every developer request carries besides its text: the project's git state and the last
// turns of the developer transcript, both kept small.
class DeveloperRequestContext
{
public:
    DeveloperRequestContext() = delete;

    // The repository, branch, status, sync and at most 12 changed files, one per line; one line
    // saying so when the folder is no repository.
    static QString developerGitContext(const DeveloperGitStatus &status);

    // The last four user and assistant messages, oldest first, each on one line of at most 140
    // characters after "User: " or "OpenClaw: ".
    static QStringList developerMemoryPreview(const QList<ChatMessage> &messages);
};
