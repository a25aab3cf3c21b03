#pragma once

#include <QtCore/QString>

#include <optional>

// Which recovery sheet a maintenance failure calls for: plugins that ask for new capabilities
// (the plugin review) before a full disk (storage recovery). The application state only applies
// the answer to its sheet fields. Pure; safe on any thread.
class MaintenanceFailureRouting
{
public:
    enum class Sheet { PluginRecovery, StorageRecovery };

    struct Route
    {
        Sheet sheet = Sheet::PluginRecovery;
        QString diagnostic; // the whole failure text, redacted

        friend bool operator==(const Route &, const Route &) = default;
    };

    // None when the text calls for neither sheet.
    static std::optional<Route> route(const QString &failure);
};
