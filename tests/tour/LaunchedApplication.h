#pragma once

#include "platform/ChildProcess.h"
#include "platform/Environment.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <csignal>
#include <optional>

// The built program (Quillmere.app/Contents/MacOS/Quillmere) started as a user starts it, in the
// home and search path of the test's environment, offscreen. Every message it prints carries its
// category, so that a QML warning is told from the program's own lines.
class LaunchedApplication
{
public:
    // The environment the program gets: this process's, with HOME `home`, its own runtime folder,
    // and `extra` on top.
    static platform::Environment environment(const QString &home, const platform::Environment &extra = {});
    // Lays the one file of a user who has been past the first-run guide in `home`: the preferences
    // file saying so.
    static void layReturningUser(const QString &home);

    struct Run
    {
        int exitStatus = -1; // 128 + signal when a signal ended it
        bool timedOut = false;
        QStringList lines;    // standard output
        QString errors;       // standard error
        QStringList warnings; // the QML and JavaScript warnings among the errors
    };
    // Runs the program to its end (at most `limit`).
    static Run run(const platform::Environment &environment, std::chrono::milliseconds limit);

    // The QML and JavaScript warnings in what the program wrote on standard error.
    static QStringList qmlWarnings(const QString &errors);

    // Starts the program in the background, its output appended to `outputFile` (created).
    bool start(const platform::Environment &environment, const QString &outputFile);
    // Lets it run until its output holds the line `line`; false when it does not by `limit` or
    // the program has ended.
    bool waitForLine(const QString &line, std::chrono::milliseconds limit);
    bool isRunning() { return m_process.isRunning(); }
    pid_t pid() const { return m_process.pid(); }
    void stop() { m_process.stopGroup(std::chrono::seconds(10)); }
    // Ends it at once, as a crash or a power cut would: SIGKILL, nothing written on the way out.
    void kill()
    {
        m_process.signalGroup(SIGKILL);
        m_process.waitForExit();
    }
    // Asks it to quit as a session that ends does (SIGTERM).
    void askToQuit();
    // Lets it finish: its exit status, or nullopt when it had not ended by `limit` (it is then
    // stopped).
    std::optional<int> waitForEnd(std::chrono::milliseconds limit);
    QString output() const;

private:
    platform::ChildProcess m_process;
    QString m_outputFile;
};
