#pragma once

#include "support/ScopedServiceManager.h"
#include "support/TemporaryHome.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

// What an OpenClaw install leaves below a (temporary) home: an npm prefix holding the openclaw
// package, an executable fake `node`, and gateway service definitions in Library/LaunchAgents.
// While it lives the process reads LaunchAgents, whatever service manager the machine has.
//
// The fake node prints one line per argument ("arg=…") and the OpenClaw variables it received
// ("OPENCLAW_STATE_DIR=…", "<unset>" when absent), so a test sees exactly what a run was given.
class GatewayServiceFixture
{
public:
    // The label OpenClaw gives the default profile's service.
    static inline const QString defaultLabel = QStringLiteral("ai.openclaw.gateway");

    explicit GatewayServiceFixture(const TemporaryHome &home);

    QString path(const QString &relative) const { return m_home.filePath(relative); }
    QString home() const { return m_home.path(); }

    // <home>/<prefix>/lib/node_modules/openclaw with openclaw.mjs, dist/index.js and a package.json
    // named "openclaw" at `version`. Returns the package folder.
    QString writePackage(const QString &prefix = QStringLiteral(".npm-global"),
                         const QString &version = QStringLiteral("2026.9.6")) const;
    // The executable fake node at <home>/<relative>. Returns its path.
    QString writeNode(const QString &relative = QStringLiteral("node/bin/node")) const;

    // Writes Library/LaunchAgents/<label>.plist as OpenClaw does (XML), with "Label" = `label`.
    QString writeService(const QString &label, const QStringList &programArguments,
                         const QMap<QString, QString> &environment = {}) const;
    // Writes Library/LaunchAgents/<label>.plist with `body` inside <plist>…</plist>.
    QString writeRawService(const QString &label, const QByteArray &body) const;

    // Node launched directly on the package's dist/index.js: node, entry, "gateway", "--port", port.
    QStringList directArguments(const QString &prefix = QStringLiteral(".npm-global"),
                                const QString &port = QStringLiteral("18789")) const;
    // A complete installed service for `label`: package, node and definition. The service's state
    // and configuration are the defaults unless `environment` names others. Returns the plist.
    QString installService(const QString &label, const QMap<QString, QString> &environment = {},
                           const QString &prefix = QStringLiteral(".npm-global")) const;

    // The fixture's home with links resolved, as selected paths come back.
    QString realHome() const;

private:
    const TemporaryHome &m_home;
    ScopedServiceManager m_launchd{platform::GatewayServiceManagerKind::Launchd};
};

