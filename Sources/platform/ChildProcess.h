#pragma once

#include "platform/Environment.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <functional>
#include <optional>

#include <sys/types.h>

namespace platform {

// One child process, started with posix_spawn in a process group of its own, talking through
// pipes. The same code runs on macOS and Linux; every runner of the application is built on it.
//
// The object owns the process: destroying it while the child still runs kills the child's whole
// group and reaps it, so no runner can leak a process or a zombie.
class ChildProcess
{
public:
    enum class Input {
        Null, // standard input reads /dev/null (the default: a child never waits for a keyboard)
        Pipe, // the caller feeds it with writeInput() and closeInput()
    };
    enum class Errors {
        Separate, // standard error has a pipe of its own
        Merged,   // standard error goes into the standard-output pipe, interleaved as written
        Discarded, // standard error goes to /dev/null; only standard output has a pipe
    };
    enum class Output {
        Pipes, // standard output and standard error are read through pipes (collect())
        File,  // both are appended to `outputFile`, which must exist; nothing is read back
        Null,  // both go to /dev/null
    };

    struct Options
    {
        QString program; // absolute path; no search path lookup
        QStringList arguments;
        std::optional<Environment> environment; // none: inherit this process's environment
        QString workingDirectory;               // empty: inherit
        Input input = Input::Null;
        Errors errors = Errors::Separate;    // Output::Pipes only
        Output output = Output::Pipes;
        QString outputFile;                  // Output::File: opened for appending, never created
    };

    struct CollectOptions
    {
        // None: wait as long as the child runs. When the limit passes while the child runs, the
        // whole group is stopped. Once the child has exited, the limit only ends the reading of
        // what a process it left behind still writes.
        std::optional<std::chrono::milliseconds> timeout;
        // Called on the collecting thread with each chunk as it arrives.
        std::function<void(const QByteArray &chunk)> onOutput;
        std::function<void(const QByteArray &chunk)> onErrors;
        // Fed to standard input (Input::Pipe) as the child reads it, under the same time limit,
        // then standard input is closed. A child that writes much before it reads can then never
        // block both sides.
        std::optional<QByteArray> input;
        // With `input`: the child's start is over once it has taken all of the input, and only
        // then does `timeout` begin to count. A child that has not taken it within this limit
        // is stopped, and `neverStarted` says so. (Linux reads what is left in the pipe; where
        // the system cannot tell, the input counts as taken once it is written.)
        std::optional<std::chrono::milliseconds> startTimeout;
    };

    struct Collected
    {
        int exitStatus = -1; // exit code, or 128 + signal number when a signal ended the child
        QByteArray output;   // standard output (with errors interleaved in Merged mode)
        QByteArray errors;   // standard error in Separate mode
        bool timedOut = false;
        bool neverStarted = false; // with `startTimeout`: the input was never taken (timedOut too)
        bool readFailed = false; // reading the pipes failed; the group was stopped
        // Feeding the input failed (the child stopped reading): the system's description; the
        // child was stopped when it still ran.
        QString inputError;
        bool endedAtQuit = false; // the application quit while the child ran; its group was stopped
    };

    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts the child. On failure returns false and sets the system's description of the error.
    bool start(const Options &options, QString *error = nullptr);

    pid_t pid() const { return m_pid; }
    // The reading end of the standard-output pipe (Output::Pipes), for a caller that reads it
    // itself instead of through collect(); -1 when there is none. The object keeps owning it.
    int outputDescriptor() const { return m_outputFd; }
    bool isStarted() const { return m_pid > 0; }

    // Feeds standard input (Input::Pipe only). Returns false with a description on failure.
    bool writeInput(const QByteArray &data, QString *error = nullptr);
    bool closeInput(QString *error = nullptr);

    // Reads standard output and standard error until both are closed and the child has exited,
    // or until the time limit passes or the application quits. A grandchild that keeps a pipe open after the child has
    // exited does not hold the caller: reading stops once the pipes stay quiet for a moment.
    // A child ended by SIGALRM (or a shell exiting with 128 + SIGALRM) ran out of the alarm
    // wrapper's time limit: what is left of its group is stopped too.
    Collected collect(const CollectOptions &options = {});

    // True while the child has not been reaped. Never blocks.
    bool isRunning();
    // True once the child has exited, reaped or not. Never blocks, and never reaps: while a
    // child is unreaped, its process number (and so its group) cannot be given to another.
    bool hasExited();

    // Blocks until the child exits; returns its status as in Collected::exitStatus.
    int waitForExit();

    // Lets the child live on by itself: this object no longer stops or reaps it. For a process that
    // must outlast its starter (a hand-over, a relaunched application).
    void release();

    // Sends a signal to the child's whole process group.
    void signalGroup(int signal);

    // Asks the whole group to terminate, waits up to `grace` for the child, then kills the group.
    void stopGroup(std::chrono::milliseconds grace = std::chrono::seconds(2));

    // Quitting. From this call on, a child whose output a thread collects has its whole group
    // stopped (asked to terminate, killed `quitGrace` later) and no child starts any more (start()
    // fails with ECANCELED), so that no worker holds the application's exit. A child nobody waits
    // for (a server, a hand-over) is left as it is. For the application's quit only: it cannot be
    // undone, outside the tests.
    static void stopCollectedChildrenForQuit();
    static bool isQuitting();
    static void resetQuitForTesting();
    static constexpr std::chrono::milliseconds quitGrace{1000};

    // Output bytes as text: UTF-8, with every invalid sequence replaced by U+FFFD; nothing dropped,
    // not even a leading byte-order mark.
    static QString decode(const QByteArray &bytes);

private:
    void closeFd(int &fd);
    // Waits for the child to exit, without reaping it, and tells whether SIGALRM ended it (the
    // alarm wrapper's time limit), directly or through the shell that ran it.
    bool endedByAlarm();
    bool reap(bool block);
    // Writes what standard input takes without waiting; false with `error` set on failure.
    bool feedInput(const QByteArray &input, qsizetype &written, QString &error);

    pid_t m_pid = -1;
    std::optional<int> m_status;
    int m_inputFd = -1;
    int m_outputFd = -1;
    int m_errorsFd = -1;
};

} // namespace platform
