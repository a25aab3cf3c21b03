// Stopping processes: one process the user picked (with its refusals, on real processes), and the
// autopilot's and the worker reset's choices on recorded tables with a recording signal sender.
#include "engine/InstallerEngine.h"
#include "engine/ProcessControl.h"

#include "engine/SystemResourceMetrics.h"
#include "platform/ChildProcess.h"
#include "platform/ProcessIdentity.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace {

// Fixed user ids and a fixed own pid go into every recorded-table call, so those results do not
// depend on who runs the tests. The number 501 also turns up below as a pid; the two are
// unrelated.
constexpr uint me = 501;
constexpr uint someoneElse = 502;
constexpr qint64 quillmere = 10;

// Records every signal and answers from a table of errors (none: sent).
struct RecordingSender
{
    // Keeps the order of the calls, so comparing pids() with a list also checks the order in which
    // processes were signalled.
    QList<std::pair<qint64, int>> sent;
    QHash<qint64, int> errors;

    // The returned function holds a pointer to this recorder, so the recorder must outlive it. An
    // attempt is recorded before its error is looked up, so a pid that answers ESRCH or EPERM
    // still appears in sent.
    ProcessControl::SignalSender sender()
    {
        return [this](qint64 pid, int signal) {
            sent.append({pid, signal});
            return errors.value(pid, 0);
        };
    }
    // Besides listing the pids, this checks that each recorded signal was SIGTERM, so a test that
    // calls it would also notice a switch to SIGKILL.
    QList<qint64> pids() const
    {
        QList<qint64> result;
        for (const auto &[pid, signal] : sent) {
            EXPECT_EQ(signal, SIGTERM);
            result.append(pid);
        }
        return result;
    }
};

// The number 1024 is the same in each row, so no expectation can hinge on it. The owner defaults
// to the current user, which leaves only foreign rows to name one.
ProcessEntry row(qint64 pid, qint64 parent, const char *command, const char *arguments, uint owner = me)
{
    return {pid, parent, 1024, QString::fromUtf8(command), QString::fromUtf8(arguments), owner};
}

TEST(KillProcess, RefusalsSignalNothing)
{
    RecordingSender recorder;
    struct Case
    {
        qint64 pid;
        // No value stands for an owner that could not be found out, which is a different case from
        // a known foreign owner.
        std::optional<uint> owner;
        const char *message;
    };
    // The first five rows belong to the current user, so ownership cannot be what refuses them;
    // the pid alone must. Only the last row has an ordinary pid and fails on its owner.
    const Case cases[] = {
        {quillmere, me, "Cannot kill Quillmere itself"},
        {0, me, "PID 0 is not a single process"},    // the caller's whole process group
        {-1, me, "PID -1 is not a single process"},  // every process the user may signal
        {-4242, me, "PID -4242 is not a single process"},
        {1, me, "PID 1 is not a single process"},
        {4242, someoneElse, "PID 4242 is not owned by current user"},
    };
    for (const Case &row : cases)
        EXPECT_EQ(ProcessControl::terminate(row.pid, quillmere, row.owner, me, recorder.sender()),
                  StepResult::fail(QString::fromLatin1(row.message)))
            << row.pid;
    // One recorder serves all the cases, so this single check after the loop covers every refusal
    // above.
    EXPECT_TRUE(recorder.sent.isEmpty());

    // Unknown owner (a process that is gone): the signal decides, with the system's reason.
    recorder.errors.insert(4243, ESRCH);
    // With no owner the call gets past the ownership check and reaches the sender, whose ESRCH
    // becomes the message.
    EXPECT_EQ(ProcessControl::terminate(4243, quillmere, std::nullopt, me, recorder.sender()),
              StepResult::fail(QString::fromLocal8Bit(strerror(ESRCH))));
    EXPECT_EQ(ProcessControl::terminate(4244, quillmere, me, me, recorder.sender()),
              StepResult::ok(QStringLiteral("Sent TERM to PID 4244")));
    // Both attempts reached the sender, the failed one included, and the six refused pids did not.
    EXPECT_EQ(recorder.pids(), (QList<qint64>{4243, 4244}));
}

// Here the engine sends real signals. Its refusal of getpid() matters to the run itself: without
// it SIGTERM would go to the test program.
TEST(KillProcess, RealProcesses)
{
    TemporaryHome home;
    const InstallerEngine engine;
    EXPECT_EQ(engine.killProcess(::getpid()), StepResult::fail(QStringLiteral("Cannot kill Quillmere itself")));

    platform::ChildProcess child;
    // Thirty seconds is far longer than the test needs, so the child is still there when the
    // signal arrives, and it ends by itself if the test stops early.
    ASSERT_TRUE(child.start({QStringLiteral("/bin/sleep"), {QStringLiteral("30")}}));
    const qint64 pid = child.pid();
    EXPECT_EQ(engine.killProcess(pid), StepResult::ok(QStringLiteral("Sent TERM to PID ") + QString::number(pid)));
    // A death by signal is reported as 128 plus the signal number, so SIGTERM (15) gives 143. The
    // wait also reaps the child, which the next step needs: a dead child that has not been reaped
    // still has its pid, and signalling it would succeed.
    EXPECT_EQ(child.waitForExit(), 128 + SIGTERM);

    // Reaped: the pid names nobody now.
    EXPECT_EQ(engine.killProcess(pid), StepResult::fail(QString::fromLocal8Bit(strerror(ESRCH))));
}

TEST(KillProcess, ARowSampledEarlierNamesOnlyItsOwnProcess)
{
    TemporaryHome home;
    const InstallerEngine engine;
    platform::ChildProcess child;
    ASSERT_TRUE(child.start({QStringLiteral("/bin/sleep"), {QStringLiteral("30")}}));
    const qint64 pid = child.pid();
    ProcessUsageItem row;
    row.pid = pid;
    row.command = QStringLiteral("sleep");
    row.startTime = platform::ProcessIdentity::startTime(pid_t(pid));
    // The start time is optional, and the stale copy below changes it through a dereference, so
    // the test has to stop here if it could not be read.
    ASSERT_TRUE(row.startTime);

    // The pid now names another process than the row the user chose: nothing is signalled.
    ProcessUsageItem earlier = row;
    *earlier.startTime -= 1;
    // Each stale row differs from the live process in one field only: the first in its start time,
    // this one in its command. Either mismatch alone must be enough to refuse.
    ProcessUsageItem otherProgram = row;
    otherProgram.command = QStringLiteral("vim");
    for (const ProcessUsageItem &stale : {earlier, otherProgram}) {
        EXPECT_EQ(engine.killProcess(pid, stale),
                  StepResult::fail(QStringLiteral("PID %1 is no longer %2; nothing was signalled.").arg(pid).arg(stale.command)));
        // Signal 0 delivers nothing and only asks whether the pid exists and may be signalled.
        EXPECT_EQ(::kill(pid_t(pid), 0), 0) << "still running";
    }
    // The unaltered row is accepted for the same pid, so the two refusals came from the altered
    // fields.
    EXPECT_EQ(engine.killProcess(pid, row), StepResult::ok(QStringLiteral("Sent TERM to PID ") + QString::number(pid)));
    EXPECT_EQ(child.waitForExit(), 128 + SIGTERM);
}

// A machine with LM Studio, its helpers, the gateway, this application, and bystanders whose
// command lines merely mention the same words.
ProcessTable recordedMachine()
{
    // Each row has a reason. 201 has no argument line and is a child of 200. 202 belongs to LM
    // Studio by its path but has launchd as parent, so parentage cannot explain its choice. 301 is
    // an ordinary shell that counts only as a child of 300. 400 and 401 merely mention the names,
    // as does Quillmere's own argument line. 500 and 501 repeat the pattern under another user.
    return {
        row(1, 0, "/sbin/launchd", "/sbin/launchd", 0),
        row(quillmere, 1, "/Applications/Quillmere.app/Contents/MacOS/Quillmere", "Quillmere --pkill LM Studio"),
        row(200, 1, "/Applications/LM Studio.app/Contents/MacOS/LM Studio", "/Applications/LM Studio.app/Contents/MacOS/LM Studio"),
        row(201, 200, "/Applications/LM Studio.app/Contents/Frameworks/LM Studio Helper.app/Contents/MacOS/LM Studio Helper", ""),
        row(202, 1, "/Users/me/.lmstudio/.internal/utils/node", "/Users/me/.lmstudio/.internal/utils/node worker.js"),
        row(300, 1, "openclaw-gateway", "openclaw-gateway"),
        row(301, 300, "/bin/zsh", "/bin/zsh -c tail -f gateway.log"),
        row(400, 1, "/bin/zsh", "/bin/zsh -c pkill -f 'LM Studio'; pkill -f openclaw-gateway"),
        row(401, 1, "/usr/bin/vim", "vim LM Studio notes.txt"),
        row(500, 1, "/Applications/LM Studio.app/Contents/MacOS/LM Studio", "", someoneElse),
        row(501, 500, "/Users/other/.lmstudio/.internal/utils/node", "/Users/other/.lmstudio/.internal/utils/node", someoneElse),
    };
}

TEST(PerformanceAutopilot, StopsOnlyThisUsersLMStudioAndGatewayTrees)
{
    RecordingSender recorder;
    const StepResult result = ProcessControl::runAutopilot(recordedMachine(), me, quillmere, recorder.sender());
    // The targets come in table order, and each child follows its parent here: 200 with 201, then
    // 202, then 300 with 301.
    EXPECT_EQ(recorder.pids(), (QList<qint64>{200, 201, 202, 300, 301}));
    // The names are the last path component of the command, so 301 reads "zsh". Splitting at
    // blanks instead would break "LM Studio Helper".
    EXPECT_EQ(result, StepResult::ok(QStringLiteral(
                          "Performance autopilot applied: stopped Quillmere/LM Studio helper processes (PID 200 LM Studio, "
                          "PID 201 LM Studio Helper, PID 202 node, PID 300 openclaw-gateway, PID 301 zsh)")));
}

TEST(PerformanceAutopilot, AProcessAlreadyGoneIsNoFailureButARefusalIs)
{
    RecordingSender recorder;
    recorder.errors.insert(201, ESRCH);
    // 201 is left out of the list because ESRCH means it was not this run that stopped it, yet the
    // result still reports the others as stopped.
    EXPECT_EQ(ProcessControl::runAutopilot(recordedMachine(), me, quillmere, recorder.sender()).message,
              QStringLiteral("Performance autopilot applied: stopped Quillmere/LM Studio helper processes (PID 200 LM Studio, "
                             "PID 202 node, PID 300 openclaw-gateway, PID 301 zsh)"));

    // The ESRCH for 201 stays in the table, so the failure below comes from 300 alone. One refused
    // signal turns the whole result into a failure that names the process and the system's reason.
    recorder.errors.insert(300, EPERM);
    EXPECT_EQ(ProcessControl::runAutopilot(recordedMachine(), me, quillmere, recorder.sender()),
              StepResult::fail(QStringLiteral("Could not stop PID 300 openclaw-gateway: ")
                               + QString::fromLocal8Bit(strerror(EPERM))));

    // The first row is launchd, owned by user 0, so nothing matches. An empty choice is still
    // reported as applied, with "none were running" in place of the list.
    EXPECT_EQ(ProcessControl::runAutopilot({recordedMachine().first()}, me, quillmere, recorder.sender()).message,
              QStringLiteral("Performance autopilot applied: stopped Quillmere/LM Studio helper processes (none were running)"));
}

// The tool's command-line runs beside its gateway, by what their argument lines say. Only the
// gateway's own forms (and what they started) are the gateway.
TEST(PerformanceAutopilot, TheUsersOwnCommandLineRunsAreNotTheGateway)
{
    const char *node = "/opt/homebrew/bin/node";
    const QString entry = QStringLiteral("/opt/homebrew/bin/node /opt/homebrew/lib/node_modules/openclaw/openclaw.mjs ");
    // Command and script path are the same for all of these rows, so only the words after the
    // script can tell a gateway from another run.
    const auto run = [&](qint64 pid, const char *words, qint64 parent = 1) {
        return row(pid, parent, node, (entry + QString::fromLatin1(words)).toUtf8().constData());
    };
    // Pairs to compare: the shell 601 is chosen because its parent 600 is a gateway, while the
    // shell 707 is left alone because its parent 702 is a "tui" run. 610 shows that an option and
    // its value before "gateway" are passed over. 703, 704 and 706 also say "gateway", but the
    // word after it makes them client commands. 801 needs no node in front.
    const ProcessTable table = {
        run(600, "gateway --port 18789"),
        row(601, 600, "/bin/zsh", "/bin/zsh -c caffeinate -i"),
        run(610, "--profile work gateway run --port 19001"),
        run(700, "configure"),
        run(701, "logs --follow"),
        run(702, "tui"),
        run(703, "gateway status --json"),
        run(704, "gateway call quillmere.router.classify --params {}"),
        run(705, "update --json"),
        run(706, "--profile work gateway restart"),
        row(707, 702, "/bin/zsh", "/bin/zsh -c git status"),
        row(800, 1, "openclaw", "openclaw logs --follow"),
        row(801, 1, "openclaw", "openclaw gateway run"),
    };
    EXPECT_EQ(ProcessControl::autopilotTargets(table, me, quillmere), (QList<qint64>{600, 601, 610, 801}));

    // A process known only by its title ("openclaw-gateway" is every gateway command's title)
    // counts while nothing records the gateway; once one is recorded, the record decides.
    const ProcessTable titled = {row(900, 1, "openclaw-gateway", "openclaw-gateway"), row(901, 1, node, "node"),
                                 row(902, 901, "/bin/zsh", "/bin/zsh -c tail -f gateway.log")};
    // 901 shows a bare "node" and 902 only mentions a gateway log, so the title of 900 is the sole
    // sign.
    EXPECT_EQ(ProcessControl::autopilotTargets(titled, me, quillmere), (QList<qint64>{900}));
    // The recorded pid 901 brings its child 902 with it, and 900 drops out although its title has
    // not changed.
    EXPECT_EQ(ProcessControl::autopilotTargets(titled, me, quillmere, {901}), (QList<qint64>{901, 902}));
}

TEST(PerformanceAutopilot, RealCommandLineRunsBesideAGateway)
{
    // Long-running stand-ins started as `node …/openclaw/openclaw.mjs <command>`: "node" is a link
    // to perl, which runs the stand-in entry script (it only sleeps) whatever its name.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    ASSERT_FALSE(perl.isEmpty());
    const QString node = folder.filePath(QStringLiteral("bin/node"));
    const QString script = folder.filePath(QStringLiteral("lib/node_modules/openclaw/openclaw.mjs"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(node).path()) && QDir().mkpath(QFileInfo(script).path()));
    ASSERT_TRUE(QFile::link(perl, node));
    QFile entry(script);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // This line is valid Perl, and its 120 seconds outlast the 30 seconds allowed below for all
    // the children to appear.
    entry.write("sleep 120;\n");
    entry.close();

    const QList<QStringList> commands = {
        {QStringLiteral("gateway"), QStringLiteral("run"), QStringLiteral("--port"), QStringLiteral("18789")},
        {QStringLiteral("configure")},
        {QStringLiteral("logs"), QStringLiteral("--follow")},
        {QStringLiteral("tui")},
        {QStringLiteral("gateway"), QStringLiteral("status"), QStringLiteral("--json")},
        {QStringLiteral("update"), QStringLiteral("--yes")},
    };
    std::vector<std::unique_ptr<platform::ChildProcess>> children;
    // Filled in the order of the commands, so pids.first() is the "gateway run" child; the
    // expectations at the end rely on that.
    QList<qint64> pids;
    for (const QStringList &words : commands) {
        auto child = std::make_unique<platform::ChildProcess>();
        ASSERT_TRUE(child->start({node, QStringList{script} + words}));
        pids.append(child->pid());
        children.push_back(std::move(child));
    }
    // Each shows its own argument line once it runs the stand-in.
    ProcessTable table;
    // Each call reads the table afresh into the outer variable, so the table that finally passes
    // is the one the autopilot is asked about.
    const auto started = [&] {
        table = SystemResourceMetrics::readProcessTable(QStringLiteral("/proc"));
        return std::all_of(pids.cbegin(), pids.cend(), [&table, &script](qint64 pid) {
            return std::any_of(table.cbegin(), table.cend(), [&](const ProcessEntry &each) {
                return each.pid == pid && each.arguments.contains(script);
            });
        });
    };
    QDeadlineTimer deadline(30000);
    while (!started() && !deadline.hasExpired())
        QThread::msleep(20);
    // Asks once more after the loop, so children that appeared just as the deadline passed still
    // count.
    ASSERT_TRUE(started());

    QList<qint64> ours;
    // Only the choice is computed here; no signal is sent. The table is that of the whole machine
    // and may hold a real gateway, so the answer is narrowed to the children started above.
    for (qint64 pid : ProcessControl::autopilotTargets(table, ::getuid(), ::getpid())) {
        if (pids.contains(pid))
            ours.append(pid);
    }
    EXPECT_EQ(ours, QList<qint64>{pids.first()});

    // With the gateway recorded (as the supervisor or the service manager names it), the same.
    ours.clear();
    for (qint64 pid : ProcessControl::autopilotTargets(table, ::getuid(), ::getpid(), {pids.first()})) {
        if (pids.contains(pid))
            ours.append(pid);
    }
    EXPECT_EQ(ours, QList<qint64>{pids.first()});
}

TEST(WorkerReset, PicksLMStudioWorkersByTheirArgumentLines)
{
    // Row 10 matches the words but is Quillmere itself. 20 and 21 cover the two places a worker
    // can live. 23 is a worker outside them, 24 is LM Studio without a worker, and 25 would match
    // but belongs to another user.
    const ProcessTable table = {
        row(quillmere, 1, "Quillmere", "Quillmere awk '/LM Studio.app/ && /llmworker/'"),
        row(20, 1, "llmworker", "/Applications/LM Studio.app/Contents/Resources/app/.webpack/bin/llmworker --port 41343"),
        row(21, 1, "llmworker", "/Users/me/.lmstudio/extensions/backends/llama.cpp/llmworker"),
        row(22, 1, "node", ""), // no argument line: the command stands in
        row(23, 1, "llmworker", "/opt/other/llmworker"),
        row(24, 1, "LM Studio", "/Applications/LM Studio.app/Contents/MacOS/LM Studio"),
        row(25, 1, "llmworker", "/Users/other/.lmstudio/llmworker", someoneElse),
        row(26, 1, "llmworker", "/Applications/LM StudioXapp/llmworker"), // "." in the pattern is any character
    };
    EXPECT_EQ(ProcessControl::lmStudioWorkers(table, me, quillmere), (QList<qint64>{20, 21, 26}));
}

} // namespace
