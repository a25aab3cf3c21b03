#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One messaging channel as the application sees it. Active means running or connected.
struct ChannelInfo
{
    QString id;
    QString label;
    QString detailLabel;
    QString systemImage;
    bool installed = false;
    bool configured = false;
    bool running = false;
    bool connected = false;
    QStringList accounts;
    QString origin;
    std::optional<QString> tokenStatus;
    std::optional<QString> tokenSource;
    std::optional<QString> lastError;
    std::optional<bool> probeOK;
    std::optional<QString> botUsername;
    std::optional<QString> lastActivity;

    bool isActive() const { return running || connected; }

    // Every catalogue kind, in catalogue order, installed and nothing more: the list shown before
    // the first inventory.
    static QList<ChannelInfo> seededChannels();
};
