#pragma once

// The macOS branch on this machine: Homebrew available, the system folders (/Applications,
// /opt/homebrew/bin, /usr/local/bin) redirected into a temporary folder outside the home, Apple's
// tools standing in as fakes, and a fake tool folder first on the search path.
#include "shell/StateObjectFixture.h"

#include "platform/FixedLocations.h"
#include "platform/HostSystem.h"
#include "support/FakeToolFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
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

    QTemporaryDir system;
    FakeToolFolder bin;
    FakeToolFolder aside{QStringLiteral("aside")}; // fakes an install puts in place
};
