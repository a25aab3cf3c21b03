/*
 * Gives the self-update tests a throwaway home, app bundles whose executables are shell scripts,
 * fake codesign and spctl, and a System for the updater that answers from the fixture's own
 * members. A test builds bundles with makeBundle, sets parentRecord, parentPID, ownBundle and
 * others, then hands system() to the updater. Its callbacks read those members when called, so a
 * change made after system() is still seen. Launched scripts write notes under the home; lookup()
 * turns them into application records, and the destructor uses the process ids to end what still
 * runs.
 */
#pragma once

#include "platform/ChildProcess.h"
#include "platform/ProcessIdentity.h"
#include "support/FakeToolFolder.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"
#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using QuillmereSelfUpdater::Identity;
using QuillmereSelfUpdater::UpdateError;

// What a test application's executable does when started. Each is a small shell script; those
// that stay up note their arguments, process id and executable under the temporary home, so that
// the test's running-application lookup can tell which bundle a process runs from.
namespace AppScript {
// The process id is noted last, so once lookup() matches it the executable's note is already
// there. `exec` keeps the shell's process id, so the noted id is that of the sleep.
inline const QByteArray launches = "echo \"$@\" > \"$HOME/launched-args\"\n"
                                   "echo \"$0\" > \"$HOME/launched-exe\"\n"
                                   "echo $$ > \"$HOME/launched-pid\"\n"
                                   "exec sleep 60\n";
// Leaves no note, so lookup() finds nothing for it.
inline const QByteArray exitsAtOnce = "exit 3\n";
// With `exec` the sleep takes over the shell's process, so killing that one process id leaves no
// orphaned sleep behind.
inline const QByteArray hangs = "exec sleep 60\n";
// Stays up without ever finishing its launch; notes its process id so the test can end it.
inline const QByteArray neverFinishes = "echo $$ > \"$HOME/unfinished-pid\"\n"
                                        "exec sleep 60\n";
// As a staged helper: accepts, refuses with a reason, or never answers.
inline const QByteArray helperReady = "echo \"$@\" > \"$HOME/helper-args\"\n"
                                      "printf ready > \"$(dirname \"$2\")/ready\"\n"
                                      "sleep 1\n";
// `$2` is the request file, after the switch in `$1`, so the reason lands beside the request in
// the staging folder.
inline const QByteArray helperRefuses
    = "printf 'Close the other Quillmere instance before installing this update.' > \"$(dirname \"$2\")/error.txt\"\n"
      "exit 1\n";
} // namespace AppScript

// A missing file reads like an empty one. Trimming drops the newline `echo` adds, and a missing
// process id note becomes 0 through toInt().
inline QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// Returns void because ASSERT_TRUE needs it; a failed open ends this function, not the calling
// test. Without `permissions` an existing file keeps its mode, so a request rewritten by a test
// stays 0600.
inline void writeBytes(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

inline QByteArray infoPlist(const QString &version, const QString &build,
                            const QString &identifier = QStringLiteral("app.quillmere.Quillmere"),
                            const QString &executable = QStringLiteral("Quillmere"))
{
    // The four values go in with a single arg() call, so a `%1` inside a value is not substituted
    // again.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>CFBundleIdentifier</key><string>%1</string>"
                          "<key>CFBundleExecutable</key><string>%2</string>"
                          "<key>CFBundleShortVersionString</key><string>%3</string>"
                          "<key>CFBundleVersion</key><string>%4</string></dict></plist>\n")
        .arg(identifier, executable, version, build)
        .toUtf8();
}

// A Quillmere.app at `path` of that version and build whose executable runs `script`.
inline void makeBundle(const QString &path, const QString &version, const QString &build,
                       const QByteArray &script = AppScript::launches)
{
    writeBytes(path + QStringLiteral("/Contents/Info.plist"), infoPlist(version, build));
    // The file name must match the CFBundleExecutable default in infoPlist. The `#!/bin/sh` line
    // is added here, which is why the AppScript texts have none.
    writeBytes(path + QStringLiteral("/Contents/MacOS/Quillmere"), "#!/bin/sh\n" + script,
               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Gives -1 when the program cannot be started, so a caller expecting 0 fails in that case too.
inline int runTool(const QString &program, const QStringList &arguments)
{
    platform::ChildProcess process;
    if (!process.start({.program = program, .arguments = arguments}))
        return -1;
    return process.collect().exitStatus;
}

inline void makePrivateFolder(const QString &path)
{
    // mkpath leaves the mode to the umask and accepts an existing folder, so 0700 is set
    // explicitly afterwards.
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A temporary home with ~/Applications/Quillmere.app, passing codesign and spctl, and a system
// whose running applications the test decides: `parentRecord` (when set) for the requesting
// application, and whatever the launched test applications note about themselves.
class SelfUpdateFixture : public ::testing::Test
{
protected:
    SelfUpdateFixture()
    {
        // Temporary files that follow TMPDIR go to a folder of the test's own, outside the
        // temporary home.
        environment.set(QStringLiteral("TMPDIR"), temporary.path());
        codesign = &tools.standIn(platform::Tool::Codesign, QStringLiteral("codesign"));
        codesign->reply(FakeReply{});
        spctl = &tools.standIn(platform::Tool::Spctl, QStringLiteral("spctl"));
        spctl->reply(FakeReply{});
        QDir().mkpath(applications());
    }

    ~SelfUpdateFixture() override
    {
        // A test application left running (it was released to live on) ends with the test.
        for (const char *note : {"launched-pid", "unfinished-pid"}) {
            // A missing note gives 0, and kill(0, SIGKILL) would hit the test's own process group,
            // hence the check for a positive id.
            const pid_t launched = readText(home.filePath(QLatin1String(note))).toInt();
            if (launched > 0) {
                ::kill(launched, SIGKILL);
                ::waitpid(launched, nullptr, 0);
            }
        }
    }

    QString applications() const { return home.filePath(QStringLiteral("Applications")); }
    QString installed() const { return applications() + QStringLiteral("/Quillmere.app"); }

    // Answers for two kinds of process: the requesting application from parentRecord, then a
    // launched script from its notes. Any other process id yields no record.
    std::optional<platform::RunningApplication> lookup(pid_t pid) const
    {
        if (parentRecord && pid == parentRecord->pid) {
            platform::RunningApplication record = *parentRecord;
            // Works on a copy: a record a test marked terminated stays so, otherwise the real
            // process decides at each call.
            record.terminated = record.terminated || platform::ProcessIdentity::isDefinitelyGone(pid);
            return record;
        }
        if (readText(home.filePath(QStringLiteral("launched-pid"))).toInt() == pid) {
            platform::RunningApplication record;
            record.pid = pid;
            record.bundleIdentifier = QuillmereSelfUpdater::bundleIdentifier();
            record.bundlePath
                = platform::RunningApplications::bundleOfExecutable(readText(home.filePath(QStringLiteral("launched-exe"))));
            // Having written launched-pid counts as having finished launching.
            // AppScript::neverFinishes writes another file for that reason, so it stays unknown
            // here.
            record.finishedLaunching = true;
            record.terminated = platform::ProcessIdentity::isDefinitelyGone(pid);
            return record;
        }
        return std::nullopt;
    }

    // The callbacks capture `this`, so the System must not outlive the fixture.
    QuillmereSelfUpdater::System system() const
    {
        QuillmereSelfUpdater::System system;
        system.application = [this](pid_t pid) { return lookup(pid); };
        system.applications = [this](const QString &) {
            QList<platform::RunningApplication> all = others;
            // The lookup has a value here, since parentRecord's own process id takes its first
            // branch.
            if (parentRecord)
                all.append(*lookup(parentRecord->pid));
            return all;
        };
        system.parentProcessID = [this] { return parentPID; };
        system.processID = ::getpid();
        system.home = home.path();
        system.ownBundle = [this] { return ownBundle; };
        system.stopLaunched = [](platform::ChildProcess &process) { QuillmereSelfUpdater::stop(process); };
        // Upper bounds rather than delays; tests that mean a wait to run out shorten that one.
        system.commandLimit = 10s;
        system.readyWait = 10s;
        system.quitWait = 10s;
        system.launchWait = 10s;
        return system;
    }

    platform::RunningApplication applicationRecord(pid_t pid, const QString &bundle) const
    {
        platform::RunningApplication record;
        record.pid = pid;
        record.bundleIdentifier = QuillmereSelfUpdater::bundleIdentifier();
        record.bundlePath = bundle;
        // The fraction .125 is exact in binary, so the date comes back from JSON unchanged and can
        // be compared for equality.
        record.launchDate = platform::ReferenceDate{787654321.125};
        record.finishedLaunching = true;
        return record;
    }

    TemporaryHome home;
    QTemporaryDir temporary;
    ScopedEnvironment environment;
    FakeToolFolder tools;
    FakeTool *codesign = nullptr;
    FakeTool *spctl = nullptr;
    std::optional<platform::RunningApplication> parentRecord;
    QList<platform::RunningApplication> others;
    // Kept apart from parentRecord so that a test can make the two disagree.
    pid_t parentPID = 0;
    QString ownBundle;
};
