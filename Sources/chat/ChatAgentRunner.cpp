/*
 * Runs a chat turn as a child process and returns its status and text. openClawAgentCancellable()
 * settles the agent and builds the command, and processCancellable() starts it, hands out a stop
 * handle and blocks until the output is collected. The handle is what the threads share: its mutex
 * covers the pid and the stop flag, and the order attach, onStart, collect, detach keeps the pid
 * valid for as long as it can be signalled. The prompt travels in a file; newPromptPath() names
 * it, writePromptParts() creates it, and the command line carries only its path.
 */
#include "chat/ChatAgentRunner.h"

#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/SearchPath.h"
#include "platform/HostSystem.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <chrono>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using platform::ChildProcess;

namespace {

// Whether `pid` is still a child of ours that has not been reaped (running or a zombie). A reaped
// child's number is no longer waitable, whatever process carries it now.
bool isUnreapedChild(pid_t pid)
{
    siginfo_t info = {};
    for (;;) {
        // With WNOHANG the call also returns 0 for a child that is still running, and WNOWAIT
        // leaves an ended one to be reaped by collect(). Without WNOWAIT this check would take the
        // exit status away from it.
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

QString budgetSentence(int seconds)
{
    return QStringLiteral("Quillmere stopped this chat request after %1s because it exceeded the time budget. "
                          "OpenClaw itself may still be running; check Gateway status before restarting.")
        .arg(seconds);
}

} // namespace

void ChatProcessHandle::terminate()
{
    // The lock is held across the check and the signal, so detach() cannot come between them.
    std::lock_guard lock(m_mutex);
    m_terminateRequested = true;
    // The negative number addresses the child's group. The test for a positive pid matters because
    // the idle value -1 would turn into 1 and signal process 1.
    if (m_pid > 0 && isUnreapedChild(m_pid))
        ::kill(-m_pid, SIGTERM);
}

bool ChatProcessHandle::terminateRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_terminateRequested;
}

void ChatProcessHandle::attach(pid_t pid)
{
    std::lock_guard lock(m_mutex);
    m_pid = pid;
    // A stop requested before the pid was known had nothing to signal, so it is delivered here.
    // The shared mutex ensures that either this or terminate() sees both the flag and the pid.
    if (m_terminateRequested)
        ::kill(-m_pid, SIGTERM);
}

// From here on terminate() only records the request; terminateRequested() keeps its answer after
// the child is gone.
void ChatProcessHandle::detach()
{
    std::lock_guard lock(m_mutex);
    m_pid = -1;
}

ChatAgentRunner::Result ChatAgentRunner::processCancellable(const QString &executable, const QStringList &arguments,
                                                            const std::optional<QString> &currentDirectory,
                                                            std::optional<int> timeoutSeconds, const OnStart &onStart)
{
    const QString home = platform::Paths::home();
    const platform::Environment environment = platform::SearchPath::applied(platform::currentEnvironment(), home);

    ChildProcess::Options options;
    // Only this exact form is redirected to the selected runtime; any other command runs as given.
    // value(0) allows an empty argument list, where an index would not.
    if (executable == QLatin1String("/usr/bin/env") && arguments.value(0) == QLatin1String("openclaw")) {
        try {
            OpenClawRuntimeInstallation::configureCLIProcess(options, arguments.mid(1), environment, home);
        } catch (const std::exception &error) {
            return {1, QStringLiteral("Could not use the Gateway runtime. No request was sent. ")
                           + QString::fromUtf8(error.what())};
        }
    } else {
        options.program = executable;
        options.arguments = arguments;
        options.environment = environment;
    }
    if (currentDirectory && !currentDirectory->isEmpty())
        options.workingDirectory = *currentDirectory;
    // A client that tries to read input meets its end at once instead of waiting for someone to
    // type.
    options.input = ChildProcess::Input::Null;
    options.errors = ChildProcess::Errors::Merged;

    ChildProcess child;
    QString startError;
    if (!child.start(options, &startError))
        return {1, QStringLiteral("Could not start the OpenClaw client. No request was sent. ") + startError};

    // The pid is attached before onStart hands the handle out, so a stop from inside the callback
    // already reaches the child.
    auto handle = std::make_shared<ChatProcessHandle>();
    handle->attach(child.pid());
    if (onStart)
        onStart(handle);

    ChildProcess::CollectOptions collectOptions;
    // Zero and negative budgets mean no limit, the same as none.
    const bool budgeted = timeoutSeconds && *timeoutSeconds >= 1;
    if (budgeted)
        collectOptions.timeout = std::chrono::seconds(*timeoutSeconds);
    // The child stays unreaped until collect() has waited for it, so the handle can signal its group
    // up to that moment; it is detached before the number could pass to another process.
    const ChildProcess::Collected collected = child.collect(collectOptions);
    handle->detach();

    // Bytes that are not UTF-8 still say what happened: they become replacement characters.
    const QString output = ChildProcess::decode(collected.output).trimmed();
    // Under a budget a failed read is reported like a timeout, with 124. Output that had already
    // arrived is kept ahead of the sentence.
    if (budgeted && (collected.timedOut || collected.readFailed)) {
        const QString sentence = budgetSentence(*timeoutSeconds);
        return {124, output.isEmpty() ? sentence : output + QStringLiteral("\n\n") + sentence};
    }
    return {collected.exitStatus, output};
}

// Two limits apply: `agentTimeout` is passed to OpenClaw for its own use, while `timeoutSeconds`
// is enforced here on the whole process group.
ChatAgentRunner::Result ChatAgentRunner::openClawAgentCancellable(
    const QString &sessionID, const QString &messageFilePath, const QString &model, const QString &thinking,
    int agentTimeout, const std::optional<QString> &currentDirectory, std::optional<int> timeoutSeconds,
    const std::optional<QString> &agentIDOverride, const OnStart &onStart, const AgentResolver &resolveAgent)
{
    std::optional<QString> agent = agentIDOverride;
    if (!agent)
        agent = resolveAgent ? resolveAgent() : InstallerEngine().resolvedChatAgentID();
    if (!agent)
        return {1, QStringLiteral("Quillmere cannot determine the owning OpenClaw agent. Select or configure an "
                                  "agent in Agents; no request was sent.")};

    // Each entry reaches the program as one argument with no shell between, so spaces and quotes
    // in the values need no escaping.
    QStringList arguments = {QStringLiteral("openclaw"),     QStringLiteral("agent"),
                             QStringLiteral("--session-id"), sessionID,
                             QStringLiteral("--message-file"), messageFilePath,
                             QStringLiteral("--json"),       QStringLiteral("--timeout"),
                             QString::number(agentTimeout),  QStringLiteral("--agent"),
                             *agent};
    // An empty model or thinking level leaves its option out, and the choice stays with OpenClaw.
    if (!model.isEmpty())
        arguments << QStringLiteral("--model") << model;
    if (!thinking.isEmpty())
        arguments << QStringLiteral("--thinking") << thinking;

    const QString env = QStringLiteral("/usr/bin/env");
    const Result first = processCancellable(env, arguments, currentDirectory, timeoutSeconds, onStart);
    if (first.status == 0)
        return first;
    // Only a failed run is examined, and both spellings of the complaint are accepted. Any other
    // failure goes back to the caller unchanged.
    const QString lowered = InstallerEngine::withoutColourCodes(first.output).toLower();
    if (!lowered.contains(QLatin1String("unknown option '--message-file'"))
        && !lowered.contains(QLatin1String("unknown option: --message-file")))
        return first;

    // An older OpenClaw without the file option would take the prompt only as an argument, where
    // every user of the machine can read it while the turn runs: nothing more is started.
    return {1, QStringLiteral("This OpenClaw version cannot receive prompts safely: it takes them only on its command "
                              "line, where other users of ") + platform::thisMachine()
                   + QStringLiteral(" could read them. Update OpenClaw, then retry; Quillmere kept the complete prompt "
                                    "unchanged. No request was sent.")};
}

bool ChatAgentRunner::writePromptParts(const QStringList &parts, const QString &path, QString *error)
{
    // Created exclusively and private: the prompt holds the user's words and memory.
    QByteArray bytes;
    // Separators go only between parts, but an empty part still gets its own: "a", "" and "b" give
    // two empty-line breaks in a row.
    for (qsizetype index = 0; index < parts.size(); ++index) {
        if (index > 0)
            bytes += "\n\n";
        bytes += parts[index].toUtf8();
    }
    return platform::FileSystem::createFile(path, bytes, 0600, error);
}

QString ChatAgentRunner::newPromptPath(QString *error)
{
    const QString folder = platform::Paths::privateTemporaryDirectory(error);
    if (folder.isEmpty())
        return {};
    // Only the name is made here, not the file. The random id keeps turns apart, which matters
    // because writePromptParts() refuses a path that already exists.
    return QDir(folder).filePath(QStringLiteral("quillmere-chat-message-")
                                 + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                 + QStringLiteral(".txt"));
}

// The same inputs must give the same id, since a changed id no longer names the earlier session. A
// turn id that is present but empty counts as none for the suffix: base "s1" with turn "7" gives
// "s1-turn-7".
QString ChatAgentRunner::runtimeSessionID(const QString &base, const QString &modelID, bool useDeveloperSession,
                                          const std::optional<QString> &freshTurnID, int keyVersion)
{
    const bool fresh = freshTurnID && !freshTurnID->isEmpty();
    const QString turnSuffix = fresh ? QStringLiteral("-turn-") + *freshTurnID : QString();
    if (!useDeveloperSession)
        return base + turnSuffix;
    if (keyVersion >= 2) {
        // The zero characters mark where each part ends; without them "ab" with "c" and "a" with
        // "bc" would produce the same digest.
        const QString joined = QStringLiteral("quillmere-developer-session-v2") + QChar(0) + base + QChar(0) + modelID
                             + QChar(0) + freshTurnID.value_or(QString());
        const QByteArray digest = QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256);
        // Sixteen bytes become 32 hex digits, so the id has 37 characters however long the base
        // and model are.
        return QStringLiteral("qmd2-") + QString::fromLatin1(digest.left(16).toHex());
    }
    QString slug;
    for (const QChar character : modelID.toLower())
        slug += character.isLetterOrNumber() ? character : QLatin1Char('-');
    // Splitting and joining collapses runs of dashes and trims the ends: "Vendor/Model (4.1)"
    // becomes "vendor-model-4-1". The cut to 72 comes last.
    slug = slug.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-')).left(72);
    // A model id without letters or digits leaves an empty slug, and the base is then used without
    // a trailing dash.
    return (slug.isEmpty() ? base : base + QLatin1Char('-') + slug) + turnSuffix;
}
