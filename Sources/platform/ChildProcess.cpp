#include "platform/ChildProcess.h"

#include "platform/ChildReaper.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// After the direct child has exited, a grandchild may still hold our pipes open (a daemon it
// started, a background job). Keep reading while data flows; stop after this much silence.
constexpr auto quietAfterExit = 300ms;
constexpr auto longestDrainAfterExit = 5s;

std::atomic<bool> quitting = false;

// Bytes written to a pipe that its reader has not taken yet. Linux answers for the writing end;
// a system that does not reads as none left.
int unreadInput(int fd)
{
    int unread = 0;
    if (::ioctl(fd, FIONREAD, &unread) < 0)
        return 0;
    return unread;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool makePipe(int fds[2])
{
#if defined(Q_OS_LINUX)
    return ::pipe2(fds, O_CLOEXEC) == 0;
#else
    if (::pipe(fds) != 0)
        return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

// Owns posix_spawn's C structures for one start.
struct SpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// Null-terminated arrays of C strings that stay valid for one spawn.
struct CStrings
{
    std::vector<QByteArray> storage;
    std::vector<char *> pointers;
    void add(const QString &text) { storage.push_back(text.toUtf8()); }
    char **finish()
    {
        pointers.clear();
        for (QByteArray &item : storage)
            pointers.push_back(item.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }
};

// A child that exits without reading must give an error (EPIPE) when fed, not end this process
// with SIGPIPE. The disposition belongs to the whole process, so it is set aside once and left so:
// setting and restoring it around each write let one thread restore the default while another
// thread was writing. A handler someone else installed is kept. Children still start with the
// default action (POSIX_SPAWN_SETSIGDEF).
void ignoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current = {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignoring = {};
            ignoring.sa_handler = SIG_IGN;
            sigemptyset(&ignoring.sa_mask);
            ::sigaction(SIGPIPE, &ignoring, nullptr);
        }
    });
}

int statusFromWait(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

} // namespace

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess()
{
    closeFd(m_inputFd);
    closeFd(m_outputFd);
    closeFd(m_errorsFd);
    // A child still running takes its whole group with it; one that has exited is only reaped, so
    // that a service it started on purpose lives on.
    if (isStarted() && !m_status) {
        if (!hasExited())
            signalGroup(SIGKILL);
        reap(true);
    }
}

void ChildProcess::closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool ChildProcess::start(const Options &options, QString *error)
{
    auto fail = [&](int code) {
        if (error)
            *error = systemError(code);
        return false;
    };
    if (isStarted())
        return fail(EBUSY);
    if (quitting.load())
        return fail(ECANCELED);

    int outputPipe[2] = {-1, -1};
    int errorsPipe[2] = {-1, -1};
    int inputPipe[2] = {-1, -1};
    auto closeAll = [&] {
        for (int fd : {outputPipe[0], outputPipe[1], errorsPipe[0], errorsPipe[1], inputPipe[0], inputPipe[1]})
            if (fd >= 0)
                ::close(fd);
    };
    const bool pipes = options.output == Output::Pipes;
    if ((pipes && !makePipe(outputPipe)) || (pipes && options.errors == Errors::Separate && !makePipe(errorsPipe))
        || (options.input == Input::Pipe && !makePipe(inputPipe))) {
        const int code = errno;
        closeAll();
        return fail(code);
    }

    SpawnSetup setup;
    if (options.input == Input::Pipe)
        posix_spawn_file_actions_adddup2(&setup.actions, inputPipe[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const QByteArray outputFile = QFile::encodeName(options.output == Output::File ? options.outputFile
                                                                                   : QStringLiteral("/dev/null"));
    if (pipes) {
        posix_spawn_file_actions_adddup2(&setup.actions, outputPipe[1], STDOUT_FILENO);
        if (options.errors == Errors::Separate)
            posix_spawn_file_actions_adddup2(&setup.actions, errorsPipe[1], STDERR_FILENO);
        else if (options.errors == Errors::Discarded)
            posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&setup.actions, outputPipe[1], STDERR_FILENO);
    } else {
        // One open file for both streams, so that what the child writes interleaves as written.
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, outputFile.constData(),
                                         O_WRONLY | O_APPEND | O_NOFOLLOW, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    }
    const QByteArray workingDirectory = QFile::encodeName(options.workingDirectory);
    if (!options.workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory.constData());

    // Own process group, so that a time limit can end the child and everything it started; default
    // signal handling and an empty mask, whatever this process has set for itself.
    short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(Q_OS_MACOS)
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT; // no other descriptor of ours leaks into the child
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Linux has no such flag, so every descriptor above the three standard ones is closed in the
    // child: one another thread opened without close-on-exec (a library's, a file being saved)
    // must not leak into it.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_setflags(&setup.attributes, flags);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&setup.attributes, &signalSet);
    sigemptyset(&signalSet);
    for (int number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM})
        sigaddset(&signalSet, number);
    posix_spawnattr_setsigdefault(&setup.attributes, &signalSet);

    CStrings argv;
    argv.add(options.program);
    for (const QString &argument : options.arguments)
        argv.add(argument);
    CStrings envp;
    char **environment = environ;
    if (options.environment) {
        for (auto it = options.environment->cbegin(); it != options.environment->cend(); ++it)
            envp.add(it.key() + QLatin1Char('=') + it.value());
        environment = envp.finish();
    }

    const QByteArray program = QFile::encodeName(options.program);
    pid_t pid = -1;
    int result = 0;
    {
        // Noted as ours before any scan for orphans can see it.
        const auto noting = ChildReaper::startingChild();
        result = posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv.finish(), environment);
        if (result == 0)
            ChildReaper::own(pid);
    }
    if (result != 0) {
        closeAll();
        return fail(result);
    }

    m_pid = pid;
    m_status.reset();
    if (pipes) {
        ::close(outputPipe[1]);
        m_outputFd = outputPipe[0];
    }
    if (pipes && options.errors == Errors::Separate) {
        ::close(errorsPipe[1]);
        m_errorsFd = errorsPipe[0];
    }
    if (options.input == Input::Pipe) {
        ::close(inputPipe[0]);
        m_inputFd = inputPipe[1];
    }
    return true;
}

bool ChildProcess::writeInput(const QByteArray &data, QString *error)
{
    if (m_inputFd < 0) {
        if (error)
            *error = systemError(EBADF);
        return false;
    }
    ignoreBrokenPipes();
    qsizetype written = 0;
    int failure = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(m_inputFd, data.constData() + written, size_t(data.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        written += n;
    }
    if (failure != 0) {
        if (error)
            *error = systemError(failure);
        return false;
    }
    return true;
}

bool ChildProcess::closeInput(QString *error)
{
    if (m_inputFd < 0)
        return true;
    const int result = ::close(m_inputFd);
    m_inputFd = -1;
    if (result != 0 && error)
        *error = systemError(errno);
    return result == 0;
}

bool ChildProcess::reap(bool block)
{
    if (!isStarted())
        return true;
    if (m_status)
        return true;
    int raw = 0;
    for (;;) {
        const pid_t result = ::waitpid(m_pid, &raw, block ? 0 : WNOHANG);
        if (result == m_pid) {
            m_status = statusFromWait(raw);
            ChildReaper::released(m_pid);
            // What it started and left behind, now ours, is reaped if it has ended too.
            ChildReaper::reapEnded();
            return true;
        }
        if (result == 0)
            return false;
        if (errno == EINTR)
            continue;
        // ECHILD: someone else reaped it (should not happen); treat as gone.
        m_status = -1;
        ChildReaper::released(m_pid);
        return true;
    }
}

bool ChildProcess::isRunning()
{
    return isStarted() && !reap(false);
}

bool ChildProcess::hasExited()
{
    if (!isStarted())
        return true;
    if (m_status)
        return true;
    siginfo_t info = {};
    for (;;) {
        // WNOWAIT leaves the child a zombie: its number stays ours until it is reaped.
        if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == m_pid;
        if (errno == EINTR)
            continue;
        return reap(false); // ECHILD: nothing left to wait for
    }
}

bool ChildProcess::endedByAlarm()
{
    if (!isStarted() || m_status)
        return false;
    siginfo_t info = {};
    for (;;) {
        // WNOWAIT: the child stays unreaped, so its group's number cannot pass to another process.
        if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT) == 0)
            break;
        if (errno != EINTR)
            return false;
    }
    if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
        return info.si_status == SIGALRM;
    // A shell that waited for the alarmed program passes its end on as 128 + SIGALRM.
    return info.si_code == CLD_EXITED && info.si_status == 128 + SIGALRM;
}

int ChildProcess::waitForExit()
{
    reap(true);
    return m_status.value_or(-1);
}

void ChildProcess::release()
{
    // It lives on by itself: reaped when it ends, never ended at quit.
    if (isStarted() && !m_status)
        ChildReaper::keep(m_pid);
    closeFd(m_inputFd);
    closeFd(m_outputFd);
    closeFd(m_errorsFd);
    m_pid = -1;
    m_status.reset();
}

void ChildProcess::signalGroup(int signal)
{
    if (isStarted())
        ::kill(-m_pid, signal); // the child leads its own group
}

void ChildProcess::stopGroup(std::chrono::milliseconds grace)
{
    if (!isStarted())
        return;
    if (m_status)
        return; // reaped: its number may belong to another process now, so nothing is signalled
    signalGroup(SIGTERM);
    const auto until = Clock::now() + grace;
    while (!hasExited() && Clock::now() < until)
        std::this_thread::sleep_for(50ms);
    // Whatever is left of the group, the child included, ends now. The child is still unreaped,
    // so the group's number is still this group's.
    signalGroup(SIGKILL);
    reap(true);
}

bool ChildProcess::feedInput(const QByteArray &input, qsizetype &written, QString &error)
{
    while (written < input.size()) {
        const ssize_t n = ::write(m_inputFd, input.constData() + written, size_t(input.size() - written));
        if (n >= 0) {
            written += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true; // the pipe is full: the rest goes when the child has read some
        error = systemError(errno);
        return false;
    }
    return true;
}

ChildProcess::Collected ChildProcess::collect(const CollectOptions &options)
{
    Collected collected;
    std::optional<Clock::time_point> deadline =
        options.timeout ? std::optional(Clock::now() + *options.timeout) : std::nullopt;
    std::optional<Clock::time_point> exitedAt;
    Clock::time_point lastData = Clock::now();
    char buffer[65536];

    // Standard input is fed from inside the loop, as the child takes it, so that a child that
    // writes more than a pipe holds before it reads never blocks both sides.
    const bool feeding = options.input && m_inputFd >= 0;
    qsizetype fed = 0;
    if (feeding) {
        ignoreBrokenPipes();
        ::fcntl(m_inputFd, F_SETFL, ::fcntl(m_inputFd, F_GETFL) | O_NONBLOCK);
    }
    // A start limit: the work's limit counts from when the child has taken its input.
    const bool awaitingStart = feeding && options.startTimeout.has_value();
    bool started = !awaitingStart;
    if (awaitingStart)
        deadline = Clock::now() + *options.startTimeout;
    auto beginWork = [&] {
        started = true;
        deadline = options.timeout ? std::optional(Clock::now() + *options.timeout) : std::nullopt;
    };
    auto inputPending = [&] { return feeding && m_inputFd >= 0; };
    auto written = [&] { return feeding && fed == options.input->size(); };
    auto feed = [&] {
        if (!feedInput(*options.input, fed, collected.inputError))
            return false;
        if (written() && started)
            closeFd(m_inputFd); // end of input: the child never waits for more
        return true;
    };
    // Written but still in the pipe: the end of input waits until the child has taken it.
    auto takeIfTaken = [&] {
        if (!started && written() && m_inputFd >= 0 && unreadInput(m_inputFd) == 0) {
            beginWork();
            closeFd(m_inputFd);
        }
    };
    if (feeding && !feed())
        closeFd(m_inputFd);

    while (collected.inputError.isEmpty() && (m_outputFd >= 0 || m_errorsFd >= 0 || inputPending())) {
        const auto now = Clock::now();
        if (!exitedAt && hasExited()) {
            exitedAt = now;
            lastData = now; // what the child wrote before exiting may still sit in the pipe
        }
        takeIfTaken();
        if (deadline && now >= *deadline) {
            // A child that has exited is done; only what it left behind still writes.
            collected.timedOut = !exitedAt;
            collected.neverStarted = collected.timedOut && !started;
            break;
        }
        if (!exitedAt && quitting.load()) {
            collected.endedAtQuit = true;
            break;
        }
        if (exitedAt && (now - lastData >= quietAfterExit || now - *exitedAt >= longestDrainAfterExit || quitting.load()))
            break; // only a process the child left behind still holds the pipes

        auto wait = std::chrono::milliseconds(100);
        if (deadline)
            wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now), 1ms, wait);
        if (exitedAt)
            wait = std::min<std::chrono::milliseconds>(wait, 50ms);
        const bool watchingTake = !started && written() && m_inputFd >= 0;
        if (watchingTake)
            wait = std::min<std::chrono::milliseconds>(wait, 20ms); // nothing to poll for: look again soon

        pollfd fds[3];
        nfds_t count = 0;
        if (m_outputFd >= 0)
            fds[count++] = {m_outputFd, POLLIN, 0};
        if (m_errorsFd >= 0)
            fds[count++] = {m_errorsFd, POLLIN, 0};
        if (inputPending() && !watchingTake)
            fds[count++] = {m_inputFd, POLLOUT, 0};
        const int ready = ::poll(fds, count, int(wait.count()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            collected.readFailed = true;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].revents & POLLNVAL) {
                collected.readFailed = true;
                break;
            }
            if (fds[i].fd == m_inputFd) {
                if (!feed())
                    closeFd(m_inputFd);
                continue;
            }
            const bool isOutput = fds[i].fd == m_outputFd;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                const QByteArray chunk(buffer, qsizetype(n));
                lastData = Clock::now();
                if (isOutput) {
                    collected.output += chunk;
                    if (options.onOutput)
                        options.onOutput(chunk);
                } else {
                    collected.errors += chunk;
                    if (options.onErrors)
                        options.onErrors(chunk);
                }
            } else if (n == 0) {
                closeFd(isOutput ? m_outputFd : m_errorsFd);
            } else if (errno != EINTR && errno != EAGAIN) {
                collected.readFailed = true;
                break;
            }
        }
        if (collected.readFailed)
            break;
    }

    closeFd(m_outputFd);
    closeFd(m_errorsFd);
    if (feeding)
        closeFd(m_inputFd);
    // A child may close its output and keep running; the time limit and a quit still apply to it.
    while (!collected.timedOut && !collected.readFailed && collected.inputError.isEmpty() && !collected.endedAtQuit
           && !hasExited()) {
        if (quitting.load())
            collected.endedAtQuit = true;
        else if (deadline && Clock::now() >= *deadline)
            collected.timedOut = true;
        else
            std::this_thread::sleep_for(deadline ? std::min<Clock::duration>(50ms, *deadline - Clock::now()) : 50ms);
    }
    // The group is signalled only while the child is unreaped, so its number is still its own.
    if (collected.endedAtQuit && !hasExited())
        stopGroup(quitGrace);
    else if ((collected.timedOut || collected.readFailed || !collected.inputError.isEmpty()) && !hasExited())
        stopGroup();
    // The alarm wrapper's time limit ends only the program it runs: what that program started in its
    // group (npm's children of an update) would go on changing things after the caller moved on.
    // A child that ended by itself keeps what it handed to the background.
    else if (endedByAlarm())
        stopGroup();
    collected.exitStatus = waitForExit();
    return collected;
}

void ChildProcess::stopCollectedChildrenForQuit()
{
    quitting.store(true);
}

bool ChildProcess::isQuitting()
{
    return quitting.load();
}

void ChildProcess::resetQuitForTesting()
{
    quitting.store(false);
}

QString ChildProcess::decode(const QByteArray &bytes)
{
    // A leading byte-order mark is part of what the child wrote: kept, as every other character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace platform
