#pragma once

#include "platform/ChildProcess.h"
#include "platform/Environment.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>

// The built program (Quillmere.app/Contents/MacOS/Quillmere) started as a user starts it, in the
// home and search path of the test's environment, offscreen. Every message it prints carries its
// category, so that a QML warning is told from the program's own lines.
class LaunchedApplication
{
public:
    // The environment the program gets: this process's, with HOME `home`, its own runtime folder,
    // and `extra` on top.
    static platform::Environment environment(const QString &home, const platform::Environment &extra = {});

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
    void stop() { m_process.stopGroup(std::chrono::seconds(10)); }
    QString output() const;

private:
    platform::ChildProcess m_process;
    QString m_outputFile;
};
