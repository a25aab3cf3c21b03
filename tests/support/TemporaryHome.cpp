#include "support/TemporaryHome.h"

#include "platform/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

TemporaryHome::TemporaryHome(const QString &name)
    : m_root(QDir::tempPath() + QStringLiteral("/quillmere-test-XXXXXX"))
{
    m_hadPrevious = qEnvironmentVariableIsSet("HOME");
    m_previous = qgetenv("HOME");
    m_home = m_root.path() + QLatin1Char('/') + name;
    QDir().mkpath(m_home);
    qputenv("HOME", QFile::encodeName(m_home));
}

TemporaryHome::~TemporaryHome()
{
    // The private temporary folders of the home's data folder live outside it (in the runtime
    // folder, or the system's temporary folder): they go with it. Only those of a data folder in
    // the home: one that XDG_DATA_HOME puts elsewhere may be a real one's.
    if (platform::Paths::applicationSupport().startsWith(m_home + QLatin1Char('/'))) {
        for (const QString &folder : platform::Paths::existingPrivateTemporaryDirectories())
            QDir(folder).removeRecursively();
    }
    if (m_hadPrevious)
        qputenv("HOME", m_previous);
    else
        qunsetenv("HOME");
}

void TemporaryHome::write(const QString &relative, const QByteArray &contents) const
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
}
