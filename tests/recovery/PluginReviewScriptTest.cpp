// The plugin review: what preparing one writes, and its terminal script run under zsh against a
// fake runtime whose node answers the version check and the four gateway and repair commands.
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "recovery/OpenClawPluginReview.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace plugin_review_script_test {

// A file that cannot be opened reads as empty, which lets calls() answer an empty list when no
// command was ever logged.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // A failed ASSERT leaves this helper alone; the calling test is marked as failed but goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// A runtime whose node is a script: "-p …" prints the version in <fake>/version; the OpenClaw
// commands are logged to <fake>/calls and exit with <fake>/<first word>-<second word>-exit
// (0 when missing). A repair sleeps while <fake>/repair-sleep names seconds.
class FakeRuntime
{
public:
    // The version goes to two places: package.json, which describes the installed package, and the
    // version file, which the fake node prints. A test can later change the second one to imitate
    // an update made after the review was prepared.
    explicit FakeRuntime(const QString &version = QStringLiteral("2026.9.6"))
    {
        const QString root = m_root.path();
        QDir().mkpath(root + QStringLiteral("/lib/node_modules/openclaw"));
        writeAll(root + QStringLiteral("/lib/node_modules/openclaw/package.json"),
                 QByteArray(R"({"name":"openclaw","version":")") + version.toUtf8() + "\"}");
        writeAll(file(QStringLiteral("version")), version.toUtf8());
        const QString node = root + QStringLiteral("/node");
        // The shift drops node's first argument, the program it is to run, so the log and the exit
        // file names start at the OpenClaw command: "gateway stop --force --json" is logged as
        // such and looks for gateway-stop-exit. The call is logged before the sleep, so a repair
        // that is interrupted still counts as made.
        writeAll(node, QByteArray("#!/bin/bash\n"
                                  "fake='") + root.toUtf8() + "'\n"
                   "if [[ \"$1\" == -p ]]; then cat \"$fake/version\"; echo; exit 0; fi\n"
                   "shift\n"
                   "printf '%s\\n' \"$*\" >> \"$fake/calls\"\n"
                   "if [[ \"$1 $2\" == 'update repair' && -f \"$fake/repair-sleep\" ]]; then\n"
                   "  touch \"$fake/repairing\"; sleep \"$(cat \"$fake/repair-sleep\")\"\n"
                   "fi\n"
                   "code_file=\"$fake/$1-$2-exit\"\n"
                   "if [[ -f \"$code_file\" ]]; then exit \"$(cat \"$code_file\")\"; fi\n"
                   "exit 0\n");
        QFile::setPermissions(node, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        runtime.node = node;
        runtime.package = root + QStringLiteral("/lib/node_modules/openclaw");
        runtime.prefix = root;
    }

    QString file(const QString &name) const { return m_root.filePath(name); }
    QStringList calls() const { return QString::fromUtf8(readAll(file(QStringLiteral("calls")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    OpenClawRuntimeInstallation runtime;

private:
    QTemporaryDir m_root;
};

struct ScriptRun
{
    // Stays distinct from any exit status a finished script can give, which is 0 to 255.
    int exitCode = -1;
    QString output;
};

// Runs the command file in its own process group, the way a terminal window holds it.
ScriptRun runScript(const QString &command, const std::function<void(qint64 pid)> &during = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // setsid gives zsh a new session and process group, with the pid handed to `during` as the
    // group's id. A signal sent to -pid therefore reaches the script and the commands it runs, but
    // not the test process.
    process.start(QStringLiteral("setsid"), {QStringLiteral("/bin/zsh"), command});
    EXPECT_TRUE(process.waitForStarted());
    if (during)
        during(process.processId());
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// What the script runs to bring the gateway back, in this order, after a repair that succeeded,
// failed or was interrupted.
const QStringList restoreCalls = {QStringLiteral("gateway start --json"),
                                  QStringLiteral("gateway status --json --require-rpc --timeout 5000")};

class PluginReviewScript : public ::testing::Test
{
protected:
    // Each call replaces the fake runtime, so its call log and exit files start empty, while the
    // home and the reviews already in it stay. The fake has to live as long as the session is
    // used, because the script runs the node inside the fake's folder.
    OpenClawPluginReviewSession prepare(const QString &version = QStringLiteral("2026.9.6"))
    {
        fake = std::make_unique<FakeRuntime>(version);
        return OpenClawPluginReview::prepare(home.path(), fake->runtime);
    }
    QString status(const OpenClawPluginReviewSession &session) const
    {
        return QString::fromUtf8(readAll(session.statusPath));
    }

    // The apostrophe and the blank put every path in the script to the test: wrong quoting would
    // break each run under zsh, not just the text comparison.
    TemporaryHome home{QStringLiteral("o'hare home")};
    std::unique_ptr<FakeRuntime> fake;
};

TEST_F(PluginReviewScript, PreparationWritesAPrivateStatusAndAnExecutableNinetyLineScript)
{
    const OpenClawPluginReviewSession session = prepare(QStringLiteral("2026.10.1-o'beta"));
    EXPECT_EQ(status(session), QStringLiteral("prepared\n"));
    EXPECT_EQ(platform::FileSystem::linkStatus(session.statusPath)->mode, mode_t(0600));
    EXPECT_EQ(platform::FileSystem::linkStatus(session.commandPath)->mode, mode_t(0700));
    EXPECT_EQ(platform::FileSystem::linkStatus(QFileInfo(session.commandPath).absolutePath())->mode, mode_t(0700));
    // The 8 characters of "success:" and 36 more.
    EXPECT_EQ(session.successReceipt.size(), 44);
    EXPECT_TRUE(session.successReceipt.startsWith(QLatin1String("success:")));
    // Upper-casing the whole receipt and putting the prefix back changes nothing, so what follows
    // the prefix holds no lower-case letter.
    EXPECT_EQ(session.successReceipt, session.successReceipt.toUpper().replace(QLatin1String("SUCCESS:"), QLatin1String("success:")));

    const QString text = QString::fromUtf8(readAll(session.commandPath));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // With no newline at the end, splitting gives one piece for each line; a final newline would
    // add an empty 91st. The indexes below count from 0, so at(3) is the fourth line.
    EXPECT_EQ(lines.size(), 90);
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(lines.first(), QStringLiteral("#!/bin/zsh"));
    // The apostrophes of the home folder and the version are closed, escaped and reopened.
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("status_file='")));
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral("o'\\''hare home/.local/share/Quillmere/plugin-review/review-")));
    // The fixed positions also pin the order: the version is compared at 46, before the gateway is
    // stopped at 54 and the repair is run at 65, and the receipt is written at 86, after them all.
    EXPECT_EQ(lines.at(46), QStringLiteral("if [[ \"$code\" != 0 || \"$actual\" != '2026.10.1-o'\\''beta' ]]; then"));
    EXPECT_TRUE(lines.at(65).contains(QStringLiteral("OPENCLAW_SERVICE_REPAIR_POLICY=external ")));
    EXPECT_TRUE(lines.at(65).endsWith(QStringLiteral(" update repair --timeout 600")));
    // The policy setting belongs to the repair command alone; the stop must run without it.
    EXPECT_FALSE(lines.at(54).contains(QStringLiteral("OPENCLAW_SERVICE_REPAIR_POLICY")));
    EXPECT_TRUE(lines.at(54).endsWith(QStringLiteral(" gateway stop --force --json")));
    EXPECT_EQ(lines.at(86), QStringLiteral("write_status '") + session.successReceipt + QLatin1Char('\''));

    // A second review leaves the first pair and draws new names and a new receipt.
    const OpenClawPluginReviewSession second = OpenClawPluginReview::prepare(home.path(), fake->runtime);
    EXPECT_NE(second.commandPath, session.commandPath);
    EXPECT_NE(second.successReceipt, session.successReceipt);
    EXPECT_TRUE(QFile::exists(session.commandPath));
}

TEST_F(PluginReviewScript, OnlyAnOpenClawFromTheOldestRepairableReleaseIsReviewed)
{
    // 2026.8.1 is the lowest version accepted and 2026.8.0 is refused. The parts compare as
    // numbers from the left: 2026.10.0 passes although "10" sorts before "8" as text, and
    // 2025.12.1 fails on its year although 12 is more than 8.
    for (const QString &accepted : {QStringLiteral("2026.8.1"), QStringLiteral("2026.10.0"), QStringLiteral("2027.1.0")}) {
        SCOPED_TRACE(accepted.toStdString());
        EXPECT_NO_THROW(prepare(accepted));
    }
    for (const QString &refused : {QStringLiteral("2026.7.30"), QStringLiteral("2026.8.0"), QStringLiteral("2025.12.1")}) {
        SCOPED_TRACE(refused.toStdString());
        // The fixture's home already holds the reviews accepted above. In a fresh one, a missing
        // Quillmere folder proves that the refusal came before anything was written.
        TemporaryHome fresh;
        fake = std::make_unique<FakeRuntime>(refused);
        try {
            OpenClawPluginReview::prepare(fresh.path(), fake->runtime);
            ADD_FAILURE() << "prepared";
        } catch (const MaintenanceError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Plugin review requires an installed OpenClaw 2.0 runtime."));
        }
        EXPECT_FALSE(QFile::exists(fresh.filePath(QStringLiteral(".local/share/Quillmere"))));
    }
}

TEST_F(PluginReviewScript, ScriptOutcomesUnderZsh)
{
    struct Case
    {
        const char *name;
        QString stopExit, repairExit;
        bool versionChanged;
        int exitCode;
        QString status; // empty: this review's receipt
        QStringList calls;
    };
    const QStringList stopThenRepair = {QStringLiteral("gateway stop --force --json"), QStringLiteral("update repair --timeout 600")};
    // A changed version ends the script before any command, so no call is logged. A refused stop
    // ends it with nothing to restore. Once the gateway is stopped, a declined repair still runs
    // both restore commands, and the script then exits with the repair's 3, not with the 0 of the
    // commands after it.
    const QList<Case> cases = {
        {"installed version changed", {}, {}, true, 1, QStringLiteral("failed:0\n"), {}},
        {"stop refused", QStringLiteral("1"), {}, false, 1, QStringLiteral("failed:1\n"), {QStringLiteral("gateway stop --force --json")}},
        {"repair declined, gateway restored", {}, QStringLiteral("3"), false, 3, QStringLiteral("failed:3\n"), stopThenRepair + restoreCalls},
        {"success", {}, {}, false, 0, {}, stopThenRepair + restoreCalls},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OpenClawPluginReviewSession session = prepare();
        if (!c.stopExit.isEmpty())
            writeAll(fake->file(QStringLiteral("gateway-stop-exit")), c.stopExit.toUtf8());
        if (!c.repairExit.isEmpty())
            writeAll(fake->file(QStringLiteral("update-repair-exit")), c.repairExit.toUtf8());
        // Done after prepare(), so the script still expects 2026.9.6 when node answers 2026.9.7.
        if (c.versionChanged)
            writeAll(fake->file(QStringLiteral("version")), "2026.9.7");
        const ScriptRun run = runScript(session.commandPath);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        EXPECT_EQ(status(session), c.status.isEmpty() ? session.successReceipt + QLatin1Char('\n') : c.status);
        EXPECT_EQ(fake->calls(), c.calls);
        // The script has rewritten the status by now, and the file must still be private.
        EXPECT_EQ(platform::FileSystem::linkStatus(session.statusPath)->mode, mode_t(0600));
    }
}

TEST_F(PluginReviewScript, ATerminateWhileTheGatewayIsStoppedRestoresItAndRecordsFailure)
{
    const OpenClawPluginReviewSession session = prepare();
    // Seconds. The wait below lasts at most 300 times 50 ms, or 15 s, and the sleep starts right
    // after the file it waits for appears, so the signal arrives in mid-repair. 30 is also less
    // than the 60 s runScript allows.
    writeAll(fake->file(QStringLiteral("repair-sleep")), "30");
    const ScriptRun run = runScript(session.commandPath, [this](qint64 pid) {
        for (int wait = 0; wait < 300 && !QFile::exists(fake->file(QStringLiteral("repairing"))); ++wait)
            QThread::msleep(50);
        // If the repair never began, this leaves the lambda alone: no signal is sent, and the
        // checks after the run still report.
        ASSERT_TRUE(QFile::exists(fake->file(QStringLiteral("repairing"))));
        ::kill(-pid_t(pid), SIGTERM);
    });
    // An interrupted run has its own exit code, and its status carries no number, unlike the
    // "failed:<code>" of the outcomes above.
    EXPECT_EQ(run.exitCode, 130) << run.output.toStdString();
    EXPECT_EQ(status(session), QStringLiteral("failed\n"));
    // The first two calls are the stop and the interrupted repair; what follows them was run after
    // the signal.
    EXPECT_EQ(fake->calls().mid(2), restoreCalls);
}

} // namespace plugin_review_script_test
