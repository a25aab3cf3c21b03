/*
 * Lays out an npm-style package whose entry script is started through `node`, and puts a fake
 * `node` first on PATH to receive those runs.
 */
#include "support/FakeOpenClaw.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

FakeOpenClaw::FakeOpenClaw()
    : m_node(m_tools.tool(QStringLiteral("node")))
{
    m_tools.putFirstOnPath();
}

void FakeOpenClaw::install(const TemporaryHome &home, const QString &version)
{
    const QString package = QStringLiteral(".npm-global/lib/node_modules/openclaw");
    home.write(package + QStringLiteral("/package.json"),
               QStringLiteral(R"({"name": "openclaw", "version": "%1"})").arg(version).toUtf8());
    home.write(package + QStringLiteral("/openclaw.mjs"), "#!/usr/bin/env node\n");
    QFile::setPermissions(home.filePath(package + QStringLiteral("/openclaw.mjs")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(home.filePath(QStringLiteral(".npm-global/bin")));
    // The target is relative to the link's own folder, .npm-global/bin, so the link leads into the
    // same home wherever that is.
    QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"),
                home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
}
