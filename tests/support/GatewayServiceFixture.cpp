/*
 * Writes a small OpenClaw install below a temporary home: package files, a shell script in place
 * of node, and launchd property lists. installService chains the writers, and directArguments
 * names the paths that writePackage and writeNode fill, so the definition points at files that
 * exist. The fixture keeps only a reference to the home, which must outlive it.
 */
#include "support/GatewayServiceFixture.h"

#include "platform/FileSystem.h"

#include <QtCore/QFile>

namespace {

// eval is needed because the variable's name is itself in a variable. The expansion has no colon
// before its dash, so a variable set to nothing prints "NAME=" and only an absent one prints
// "NAME=<unset>".
const QByteArray fakeNode = R"(#!/bin/sh
for argument in "$@"; do printf 'arg=%s\n' "$argument"; done
for name in OPENCLAW_STATE_DIR OPENCLAW_CONFIG_PATH OPENCLAW_PROFILE OPENCLAW_LAUNCHD_LABEL OPENCLAW_GATEWAY_PORT \
            OPENCLAW_DIST_DIR OPENCLAW_SERVICE_REPAIR_POLICY NPM_CONFIG_PREFIX npm_config_prefix PATH; do
    eval "value=\${$name-<unset>}"
    printf '%s=%s\n' "$name" "$value"
done
)";

// Escapes the characters XML reserves: a raw ampersand in an argument such as "a&b" would make the
// plist malformed.
QByteArray xmlText(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

GatewayServiceFixture::GatewayServiceFixture(const TemporaryHome &home)
    : m_home(home)
{
}

QString GatewayServiceFixture::writePackage(const QString &prefix, const QString &version) const
{
    const QString package = prefix + QStringLiteral("/lib/node_modules/openclaw");
    m_home.write(package + QStringLiteral("/openclaw.mjs"), "import './dist/index.js';\n");
    m_home.write(package + QStringLiteral("/dist/index.js"), "// gateway\n");
    m_home.write(package + QStringLiteral("/package.json"),
                 QStringLiteral(R"({"name": "openclaw", "version": "%1"})").arg(version).toUtf8());
    return path(package);
}

QString GatewayServiceFixture::writeNode(const QString &relative) const
{
    m_home.write(relative, fakeNode);
    // The script is started as a program, so it needs the owner's execute bit, which can be set
    // only once the file exists.
    QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path(relative);
}

// The body goes in unescaped, so callers can write odd definitions but must escape their own text.
QString GatewayServiceFixture::writeRawService(const QString &label, const QByteArray &body) const
{
    const QString relative = QStringLiteral("Library/LaunchAgents/") + label + QStringLiteral(".plist");
    m_home.write(relative, R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
)" + body + "\n</plist>\n");
    return path(relative);
}

QString GatewayServiceFixture::writeService(const QString &label, const QStringList &programArguments,
                                            const QMap<QString, QString> &environment) const
{
    QByteArray body = "<dict>\n  <key>Label</key><string>" + xmlText(label) + "</string>\n";
    body += "  <key>RunAtLoad</key><true/>\n  <key>ProgramArguments</key>\n  <array>\n";
    for (const QString &argument : programArguments)
        body += "    <string>" + xmlText(argument) + "</string>\n";
    body += "  </array>\n";
    // With no variables the key is left out altogether rather than written with an empty
    // dictionary. QMap iterates in key order, so equal input gives equal bytes.
    if (!environment.isEmpty()) {
        body += "  <key>EnvironmentVariables</key>\n  <dict>\n";
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            body += "    <key>" + xmlText(it.key()) + "</key><string>" + xmlText(it.value()) + "</string>\n";
        body += "  </dict>\n";
    }
    body += "</dict>";
    return writeRawService(label, body);
}

QStringList GatewayServiceFixture::directArguments(const QString &prefix, const QString &port) const
{
    // The node path is the default of writeNode; a node written elsewhere needs its own argument
    // list.
    return {path(QStringLiteral("node/bin/node")),
            path(prefix + QStringLiteral("/lib/node_modules/openclaw/dist/index.js")), QStringLiteral("gateway"),
            QStringLiteral("--port"), port};
}

QString GatewayServiceFixture::installService(const QString &label, const QMap<QString, QString> &environment,
                                              const QString &prefix) const
{
    writePackage(prefix);
    writeNode();
    return writeService(label, directArguments(prefix), environment);
}

QString GatewayServiceFixture::realHome() const
{
    // A temporary folder can sit behind a link, as /var does on macOS. If the path cannot be
    // resolved, the plain home path is returned.
    return platform::FileSystem::realPath(m_home.path()).value_or(m_home.path());
}
