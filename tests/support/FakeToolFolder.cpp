/*
 * Sends tool lookups to fakes in a temporary folder by two routes: PATH, and overrides in
 * platform::ToolPaths. Both belong to the whole process, so the object notes what it changed and
 * its destructor undoes it.
 */
#include "support/FakeToolFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

FakeToolFolder::FakeToolFolder(const QString &name)
    : m_root(QDir::tempPath() + QStringLiteral("/quillmere-fakes-XXXXXX"))
    , m_path(m_root.path() + QLatin1Char('/') + name)
{
    QDir().mkpath(m_path);
}

FakeToolFolder::~FakeToolFolder()
{
    for (platform::Tool tool : m_standIns)
        platform::ToolPaths::setOverride(tool, {});
    if (m_pathChanged) {
        // An unset PATH and an empty one are different states, so the flag decides, not the saved
        // bytes.
        if (m_hadPath)
            qputenv("PATH", m_previousPath);
        else
            qunsetenv("PATH");
    }
}

FakeTool &FakeToolFolder::tool(const QString &name)
{
    std::unique_ptr<FakeTool> &slot = m_tools[name];
    if (!slot)
        slot = std::make_unique<FakeTool>(m_path, name);
    return *slot;
}

void FakeToolFolder::putFirstOnPath()
{
    // Saved on the first call only: a second one would save the PATH that already holds this
    // folder.
    if (!m_pathChanged) {
        m_pathChanged = true;
        m_hadPath = qEnvironmentVariableIsSet("PATH");
        m_previousPath = qgetenv("PATH");
    }
    QByteArray path = QFile::encodeName(m_path);
    // No colon after the folder when PATH was empty: an empty entry means the current directory.
    if (!m_previousPath.isEmpty())
        path += ':' + m_previousPath;
    qputenv("PATH", path);
}

FakeTool &FakeToolFolder::standIn(platform::Tool tool, const QString &name)
{
    FakeTool &fake = this->tool(name);
    platform::ToolPaths::setOverride(tool, fake.path());
    if (!m_standIns.contains(tool))
        m_standIns.append(tool);
    return fake;
}

QString FakeToolFolder::standInActing(platform::Tool tool, const QString &name)
{
    const QString path = m_path + QLatin1Char('/') + name;
    // QFile::link fails on an existing name, so a repeated call needs this.
    QFile::remove(path);
    QFile::link(QStringLiteral(QUILLMERE_TEST_FAKES_DIR) + QLatin1Char('/') + name, path);
    platform::ToolPaths::setOverride(tool, path);
    if (!m_standIns.contains(tool))
        m_standIns.append(tool);
    return path + QStringLiteral(".log");
}
