#pragma once

// The macOS branch on this machine: Homebrew available, the system folders (/Applications,
// /opt/homebrew/bin, /usr/local/bin) redirected into a temporary folder outside the home, Apple's
// tools standing in as fakes, and a fake tool folder first on the search path. A test builds the
// install controller alone on its neighbours (InstallWorld) inside it, or the root where it checks
// what the root wires.
#include "install/InstallWorld.h"
#include "shell/StateObjectFixture.h"

#include "platform/FixedLocations.h"
#include "platform/HostSystem.h"
#include "support/FakeToolFolder.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

class MacOSFakes : public StateObjectFixture
{
protected:
    MacOSFakes()
    {
        platform::setHostSystemOverride(platform::HostSystem::MacOS);
        using platform::FixedLocations;
        using platform::Location;
        FixedLocations::setOverride(Location::LMStudioApplication, systemPath(QStringLiteral("Applications/LM Studio.app")));
        FixedLocations::setOverride(Location::HomebrewBrew, systemPath(QStringLiteral("opt/homebrew/bin/brew")));
        FixedLocations::setOverride(Location::LegacyHomebrewBrew, systemPath(QStringLiteral("usr/local/bin/brew")));
        QDir().mkpath(systemPath(QStringLiteral("opt/homebrew/bin")));
        QDir().mkpath(systemPath(QStringLiteral("usr/local/bin")));
        bin.putFirstOnPath();
        bin.standIn(platform::Tool::XcodeSelect, QStringLiteral("xcode-select")).reply({.output = "/Library/Developer/CommandLineTools"});
    }
    ~MacOSFakes() override
    {
        platform::FixedLocations::clearOverrides();
        platform::setHostSystemOverride(std::nullopt);
    }

    // The search path holds only the fakes and the few system tools command lines use, so that the
    // machine's own node, npm or brew are never found.
    void onlyFakesOnPath()
    {
        for (const char *name : {"sh", "bash", "rm", "sed", "sleep", "ln", "mkdir", "cat", "env", "perl", "python3"}) {
            const QString target = QStandardPaths::findExecutable(QString::fromLatin1(name));
            ASSERT_FALSE(target.isEmpty()) << name;
            ASSERT_TRUE(QFile::link(target, systemTools.path() + QLatin1Char('/') + QLatin1String(name)));
        }
        searchPath.set(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + systemTools.path());
    }

    QString systemPath(const QString &relative) const { return system.path() + QLatin1Char('/') + relative; }
    FakeTool &tool(const QString &name) { return bin.tool(name); }

    // A small executable script at `path`.
    static void writeScript(const QString &path, const QByteArray &body)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The calls the scripted tools wrote to calls.log in the fake tool folder, one per line.
    QStringList toolCalls() const
    {
        QFile file(bin.path() + QStringLiteral("/calls.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                             : QStringList();
    }

    // A script that starts `fake` from wherever it is linked to (a fake answers from its own folder).
    static QString starterFor(const FakeTool &fake)
    {
        const QString starter = fake.path() + QStringLiteral("-starter");
        writeScript(starter, (QStringLiteral("exec '") + fake.path() + QStringLiteral("' \"$@\"\n")).toUtf8());
        return starter;
    }
    // The shell text of an install script that links `fake` into each folder as `name`.
    static QByteArray linkingScript(const FakeTool &fake, const QString &name, const QStringList &folders)
    {
        const QString starter = starterFor(fake);
        QStringList links;
        for (const QString &folder : folders)
            links.append(QStringLiteral("ln -s '") + starter + QStringLiteral("' '") + folder + QLatin1Char('/') + name
                         + QLatin1Char('\''));
        return (links.join(QStringLiteral("; ")) + QLatin1Char('\n')).toUtf8();
    }

    QTemporaryDir system;
    QTemporaryDir systemTools;
    FakeToolFolder bin;
    FakeToolFolder aside{QStringLiteral("aside")}; // fakes an install puts in place
    ScopedEnvironment searchPath;                  // undone before the tool folder's own change
};
