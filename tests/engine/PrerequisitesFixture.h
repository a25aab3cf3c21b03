#pragma once

// What the prerequisite steps meet in tests: fake tools as the whole search path, and fixed places
// pointed into a temporary home.
#include "engine/InstallerEngine.h"
#include "platform/FixedLocations.h"
#include "platform/HostSystem.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace prerequisites_test {

using platform::FixedLocations;
using platform::Location;

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeExecutable(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The tool folder is the whole search path, so that the machine's own Node, npm or brew are not
// found; perl stays reachable for the time-limit wrapper.
class Prerequisites : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/perl"), bin.path() + QStringLiteral("/perl")));
        path.set(QStringLiteral("PATH"), bin.path());
    }
    void TearDown() override { FixedLocations::clearOverrides(); }

    FakeTool &tool(const QString &name) { return bin.tool(name); }
    void pointLMStudioInto(bool present)
    {
        const QString application = home.filePath(QStringLiteral("Applications/LM Studio.app"));
        FixedLocations::setOverride(Location::LMStudioApplication, application);
        if (present)
            QDir().mkpath(application);
    }

    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    FakeToolFolder bin;
    ScopedEnvironment path;
    InstallerEngine engine;
};

// The prerequisites as macOS installs them, through Homebrew.
class MacOSPrerequisites : public Prerequisites
{
protected:
    void SetUp() override
    {
        Prerequisites::SetUp();
        platform::setHostSystemOverride(platform::HostSystem::MacOS);
    }
    void TearDown() override
    {
        platform::setHostSystemOverride(std::nullopt);
        Prerequisites::TearDown();
    }
};

// The prerequisites where there is no Homebrew: the user's own Node and npm prefix.
class LinuxPrerequisites : public Prerequisites
{
protected:
    void SetUp() override
    {
        Prerequisites::SetUp();
        platform::setHostSystemOverride(platform::HostSystem::Linux);
    }
    void TearDown() override
    {
        platform::setHostSystemOverride(std::nullopt);
        Prerequisites::TearDown();
    }
};

inline QStringList arguments(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

// An installer on the path (a fake kept in `aside`, behind a small script in `onPath`) that puts
// the fake `installed` on the path when it succeeds with `trigger` among its arguments, as a real
// install would.
struct StagedInstall
{
    StagedInstall(FakeToolFolder &onPath, FakeToolFolder &aside, const QString &installerName,
                  const QString &installedName, const QString &trigger)
        : installer(aside.tool(installerName))
        , installed(onPath.tool(installedName))
    {
        QFile::rename(installed.path(), installed.path() + QStringLiteral(".staged"));
        writeExecutable(onPath.path() + QLatin1Char('/') + installerName,
                        QStringLiteral("#!/bin/sh\n'%3' \"$@\" || exit\n"
                                       "for a in \"$@\"; do [ \"$a\" = '%1' ] && /bin/mv -f '%2.staged' '%2'; done\nexit 0\n")
                            .arg(trigger, installed.path(), installer.path())
                            .toUtf8());
    }

    FakeTool &installer;
    FakeTool &installed;
};

} // namespace prerequisites_test
