#pragma once

#include "platform/ToolPaths.h"
#include "support/FakeTool.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <map>
#include <memory>

// A temporary bin folder of fake tools for one test. It can go first on PATH (for command lines
// run through the login shell) and stand in for entries of platform::ToolPaths; both are undone
// when the folder goes away.
//
// The login shell keeps a PATH it is given: on Debian, zsh's system start-up files only set PATH
// when it is empty, and a temporary HOME has no start-up files of its own. On macOS /etc/zprofile
// runs path_helper, which moves the system folders (/usr/local/bin, /usr/bin, /bin, /usr/sbin,
// /sbin) ahead of the rest, and the application's own prefix puts /opt/homebrew and /usr/local
// first on both systems: a fake on PATH stands in only for tools those folders do not hold. Fake a
// system tool through ToolPaths instead, or name the fake's folder where the code takes a path.
class FakeToolFolder
{
public:
    // `name` becomes the folder's last component; a name with blanks tests quoting.
    explicit FakeToolFolder(const QString &name = QStringLiteral("bin"));
    ~FakeToolFolder();
    FakeToolFolder(const FakeToolFolder &) = delete;
    FakeToolFolder &operator=(const FakeToolFolder &) = delete;

    QString path() const { return m_path; }

    // The fake of that name in this folder, installed on first use.
    FakeTool &tool(const QString &name);

    // Puts this folder first on this process's PATH until the folder goes away.
    void putFirstOnPath();

    // Makes platform::ToolPaths give the fake `name` for `tool` until the folder goes away.
    FakeTool &standIn(platform::Tool tool, const QString &name);
    // The same with an acting fake, tests/fakes/<name>, which does the tool's work; it logs its
    // calls to the returned path, one line of arguments each.
    QString standInActing(platform::Tool tool, const QString &name);

private:
    QTemporaryDir m_root;
    QString m_path;
    std::map<QString, std::unique_ptr<FakeTool>> m_tools;
    QList<platform::Tool> m_standIns;
    bool m_pathChanged = false;
    bool m_hadPath = false;
    QByteArray m_previousPath;
};
