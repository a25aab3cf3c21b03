#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

// What the command centre reads of the selected OpenClaw runtime: where its configuration and state
// live, the gateway's port and its token. Selected afresh on every call; reads files, so call from
// a worker. Nothing is logged here: a selection that fails comes back with the reason, and the
// caller decides whether the user sees it.
class CommandCenterConfig
{
public:
    template <typename Value>
    struct Selected
    {
        std::optional<Value> value;
        QString refusal; // why the profile cannot be selected; empty when it could be
    };

    static Selected<QString> configPath();
    static Selected<QString> statePath();
    // The managed service's port, else the configuration's gateway.port when it is a whole number
    // from 1 to 65535, else 18789.
    static Selected<int> gatewayPort();

    // The file as a JSON object; none when it is missing, too large, unreadable, not JSON or not an
    // object.
    static std::optional<QJsonObject> readObject(const QString &path);
    // gateway.auth.token when it is a non-empty text.
    static std::optional<QString> gatewayToken(const QString &configPath);

    // The log line of a selection that failed.
    static QString ambiguousSelectionLine(const QString &refusal);
};
