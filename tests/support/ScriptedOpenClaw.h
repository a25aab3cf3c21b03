#pragma once

#include "engine/InstallerEngine.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// The `run` of a maintenance object in tests: each command line is answered by the OpenClaw
// arguments inside it (the text after the entry script, or the whole line behind the alarm wrapper
// for any other program), and every call is recorded. A script maps the beginning of those
// arguments to replies, used in turn, the last one repeating; the longest matching beginning wins.
// A call nobody scripted answers 127 "unscripted", so that a missing line fails loudly.
class ScriptedOpenClaw
{
public:
    struct Reply
    {
        int exitCode = 0;
        QString output;
        // Runs when the reply is given (an update that changes the installed package, say).
        std::function<void()> effect;
    };

    // A reply whose output is tests/fixtures/update-transaction/<name>, with "@PACKAGE@" replaced
    // by `package`.
    static Reply fixture(int exitCode, const QString &name, const QString &package = {});

    // Replaces what the calls beginning with `arguments` are answered.
    void on(const QString &arguments, QList<Reply> replies)
    {
        m_script.insert(arguments, std::move(replies));
        m_used.remove(arguments);
    }

    ShellResult operator()(const QString &commandLine);

    // The arguments of every call so far, in order, and the whole command lines.
    const QStringList &calls() const { return m_calls; }
    const QStringList &lines() const { return m_lines; }
    // How many calls began with `arguments`.
    qsizetype count(const QString &arguments) const;

    // What a command line asks for: the text after the quoted entry script, else the line behind
    // the alarm wrapper.
    static QString argumentsOf(const QString &commandLine);

private:
    QMap<QString, QList<Reply>> m_script;
    QMap<QString, qsizetype> m_used;
    QStringList m_calls;
    QStringList m_lines;
};
