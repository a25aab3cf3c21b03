#include "developer/DeveloperPreviewServer.h"

#include "platform/ToolPaths.h"

#include <QtCore/QUrl>

#include <cerrno>
#include <csignal>

#include <sys/wait.h>

DeveloperPreviewServer::~DeveloperPreviewServer() = default; // the process object ends a group still running

QString DeveloperPreviewServer::script()
{
    return QStringLiteral(
        "if ! command -v npm >/dev/null 2>&1; then echo 'npm is required to run preview'; exit 127; fi; "
        "if [ -d node_modules ]; then npm run dev -- --host 127.0.0.1; "
        "else npm install && npm run dev -- --host 127.0.0.1; fi");
}

std::shared_ptr<DeveloperPreviewServer> DeveloperPreviewServer::start(const QString &folder, const QString &prefix,
                                                                      QString &error)
{
    platform::ChildProcess::Options options;
    options.program = platform::ToolPaths::path(platform::Tool::Zsh);
    options.arguments = {QStringLiteral("-lc"), prefix + script()};
    options.workingDirectory = folder;
    return launch(options, error);
}

std::shared_ptr<DeveloperPreviewServer> DeveloperPreviewServer::launch(platform::ChildProcess::Options options, QString &error)
{
    std::shared_ptr<DeveloperPreviewServer> server(new DeveloperPreviewServer);
    options.errors = platform::ChildProcess::Errors::Merged;
    options.output = platform::ChildProcess::Output::Pipes;
    if (!server->m_process.start(options, &error))
        return nullptr;
    server->m_pid = server->m_process.pid();
    return server;
}

void DeveloperPreviewServer::collect(const std::function<void(const QString &text)> &onText)
{
    QByteArray carried;
    platform::ChildProcess::CollectOptions options;
    options.onOutput = [&](const QByteArray &chunk) {
        if (chunk.isEmpty())
            return;
        carried += chunk;
        const qsizetype complete = carried.size() - incompleteUtf8Tail(carried);
        if (complete == 0)
            return;
        onText(platform::ChildProcess::decode(carried.first(complete)));
        carried.remove(0, complete);
    };
    m_process.collect(options);
    if (!carried.isEmpty())
        onText(platform::ChildProcess::decode(carried)); // a character the stream never finished
    std::lock_guard lock(m_mutex);
    m_collectDone = true;
    // A stop that found the shell gone still ends what it left in the group (a server that
    // outlived npm); the group's number stays its own while any member lives.
    if (m_stopRequested)
        ::kill(-m_pid, SIGKILL);
    m_collected.notify_all();
}

bool DeveloperPreviewServer::leaderEndedLocked() const
{
    if (m_collectDone)
        return true;
    siginfo_t info = {};
    for (;;) {
        // WNOWAIT leaves a zombie leader ours until the worker reaps it.
        if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == m_pid;
        if (errno != EINTR)
            return true; // reaped already
    }
}

bool DeveloperPreviewServer::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_pid > 0 && !leaderEndedLocked();
}

void DeveloperPreviewServer::stop(std::chrono::milliseconds grace)
{
    std::unique_lock lock(m_mutex);
    m_stopRequested = true;
    if (m_collectDone)
        return;
    ::kill(-m_pid, SIGTERM); // the leader is unreaped: the group is still ours
    if (m_collected.wait_for(lock, grace, [this] { return m_collectDone; }))
        return;
    // The shell outlived its grace, or a server it left keeps the pipe busy.
    if (!m_collectDone)
        ::kill(-m_pid, SIGKILL);
}

QString DeveloperPreviewServer::findAddress(const QString &text)
{
    // What a project's server prints is the project's to choose: only an address whose host really
    // is this machine's loopback, with no user part (`http://localhost:@elsewhere/` names the
    // host "elsewhere"), may lead the preview and the browser anywhere.
    const auto isLoopback = [](const QString &candidate) {
        const QUrl url(candidate, QUrl::StrictMode);
        return url.isValid() && url.scheme() == QLatin1String("http") && url.userInfo().isEmpty()
               && !url.authority().contains(QLatin1Char('@')) && url.port() > 0
               && (url.host() == QLatin1String("localhost") || url.host() == QLatin1String("127.0.0.1"));
    };
    const auto endsAddress = [](QChar c) { return c.isSpace() || c == u'"' || c == u'\'' || c == u')'; };
    for (const QLatin1String prefix : {QLatin1String("http://localhost:"), QLatin1String("http://127.0.0.1:")}) {
        // Every candidate in one run of text ends where the run ends: the end is found once per run,
        // and only the run's first candidate with a port is parsed, so a run made of nothing but
        // markers costs its length, not its length squared.
        qsizetype runEnd = -1;
        for (qsizetype start = text.indexOf(prefix); start >= 0; start = text.indexOf(prefix, start + 1)) {
            if (start >= runEnd) {
                runEnd = start;
                while (runEnd < text.size() && !endsAddress(text.at(runEnd)))
                    ++runEnd;
            }
            // The port: digits, then the run's end or a path, query or fragment. Anything else is
            // no port, which the parser would refuse too.
            qsizetype at = start + prefix.size();
            while (at < runEnd && text.at(at).isDigit() && text.at(at).unicode() < 128)
                ++at;
            if (at == start + prefix.size()
                || (at < runEnd && text.at(at) != u'/' && text.at(at) != u'?' && text.at(at) != u'#'))
                continue;
            const QString candidate = text.mid(start, runEnd - start);
            if (isLoopback(candidate))
                return candidate;
            start = runEnd - 1; // one address is tried per run of text
        }
    }
    return {};
}

QString DeveloperPreviewServer::statusOfChunk(const QString &text)
{
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            kept.append(line);
    return kept.mid(std::max<qsizetype>(0, kept.size() - 2)).join(QLatin1Char(' '));
}

qsizetype DeveloperPreviewServer::incompleteUtf8Tail(const QByteArray &bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const uchar c = uchar(bytes.at(bytes.size() - back));
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const qsizetype length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        return length > back ? back : 0;
    }
    return 0;
}
