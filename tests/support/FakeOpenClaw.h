#pragma once

#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

// OpenClaw installed by npm below a temporary home (~/.npm-global), whose entry script runs the
// fake `node` this object puts first on PATH: both the engine's gateway command (node and the
// entry) and a plain `openclaw …` in the login shell (the entry's `#!/usr/bin/env node`) reach the
// fake, which sees the entry's path and then the tool's arguments.
class FakeOpenClaw
{
public:
    // The fake node is ready at once; the package is installed by install().
    FakeOpenClaw();

    // Writes the package at `version` and npm's link to its entry.
    void install(const TemporaryHome &home, const QString &version = QStringLiteral("2026.9.6"));

    FakeTool &node() { return m_node; }
    // The folder of the fake, for more fakes first on PATH (`lms`, `launchctl` …).
    FakeToolFolder &tools() { return m_tools; }

private:
    FakeToolFolder m_tools;
    FakeTool &m_node;
};
