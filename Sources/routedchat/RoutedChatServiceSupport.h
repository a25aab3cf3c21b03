#pragma once

// Helpers shared by the router service's files; not part of its interface.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

// The last 1,000 characters of a command's output, redacted before the cut.
QString routedFailureTail(const QString &output);
// The user's home folder without a trailing slash.
QString routedHome();
// The chat agent, or noAgent.
QString routedChatAgent();
