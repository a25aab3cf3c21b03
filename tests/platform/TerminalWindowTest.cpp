// Opening a terminal window for a script away from macOS: the window counts as open only once the
// script in it shows that it runs; an emulator that fails, or never starts the script, is reported
// as a failure with its reason, never as an open window.
#include "platform/TerminalWindow.h"
#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using WindowOutcome = platform::TerminalWindow::Opening::Outcome;
using namespace std::chrono_literals;

TEST(TerminalWindow, OpensOnlyOnceTheScriptShowsItRuns)
{
    TemporaryHome home;
    FakeToolFolder bin;
    bin.putFirstOnPath();
    const QString marker = home.filePath(QStringLiteral("status"));
    home.write(QStringLiteral("review.command"), "printf 'running\\n' > '" + QFile::encodeName(marker) + "'\n");
    const QString script = home.filePath(QStringLiteral("review.command"));
    const auto started = [&marker] { return QFile::exists(marker); };

    const struct
    {
        const char *name;
        const char *emulator; // the fake x-terminal-emulator: "-e", zsh, the script
        std::chrono::milliseconds patience;
        WindowOutcome outcome;
        const char *failure; // part of the reason
    } cases[] = {
        {"opens a window that runs the script", "\"$2\" \"$3\"\n", 60s, WindowOutcome::Started, ""},
        {"cannot open a window", "echo \"xterm: Xt error: Can't open display: \" >&2\nexit 1\n", 60s, WindowOutcome::Failed,
         "ended with status 1 before the script started.\nxterm: Xt error: Can't open display:"},
        {"hands the window to a server that never runs it", "exit 0\n", 1s, WindowOutcome::Failed, "did not start the script"},
        {"hangs without a window", "exec sleep 600\n", 1s, WindowOutcome::Failed, "did not start the script"},
    };
    for (const auto &c : cases) {
        QFile::remove(marker);
        QFile emulator(bin.path() + QStringLiteral("/x-terminal-emulator"));
        ASSERT_TRUE(emulator.open(QIODevice::WriteOnly | QIODevice::Truncate));
        emulator.write(QByteArray("#!/bin/sh\n") + c.emulator);
        emulator.close();
        emulator.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const platform::TerminalWindow::Opening opening = platform::TerminalWindow::open(script, started, c.patience);
        EXPECT_EQ(opening.outcome, c.outcome) << c.name << ": " << opening.failure.toStdString();
        EXPECT_TRUE(opening.failure.contains(QString::fromUtf8(c.failure))) << c.name << ": " << opening.failure.toStdString();
        if (c.outcome == WindowOutcome::Started)
            EXPECT_TRUE(opening.failure.isEmpty()) << c.name;
    }
}

} // namespace
