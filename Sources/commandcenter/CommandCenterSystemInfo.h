#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

// What the command centre shows of the installation: versions and locations, text only. The
// starting values are display texts (with a literal tilde), not paths to open.
struct CommandCenterSystemInfo
{
    Q_GADGET
    Q_PROPERTY(QString openclawVersion MEMBER openclawVersion)
    Q_PROPERTY(QString nodeVersion MEMBER nodeVersion)
    Q_PROPERTY(QString gatewayPort MEMBER gatewayPort)
    Q_PROPERTY(QString configPath MEMBER configPath)
    Q_PROPERTY(QString logPath MEMBER logPath)

public:
    QString openclawVersion = QStringLiteral("Checking...");
    QString nodeVersion = QStringLiteral("Checking...");
    QString gatewayPort = QStringLiteral("18789");
    QString configPath = QStringLiteral("~/.openclaw/openclaw.json");
    QString logPath = QStringLiteral("~/.openclaw/logs/");

    friend bool operator==(const CommandCenterSystemInfo &, const CommandCenterSystemInfo &) = default;
};

Q_DECLARE_METATYPE(CommandCenterSystemInfo)
