#pragma once

#include "engine/InstallerEngine.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// A scripted `run` for maintenance. OpenClaw command lines are answered by their arguments (the
// text after the entry script's quoted path, matched from its start); every other line (Node, npm,
// the migration script) by a text it contains. The first matching key in the order given answers;
// a key holds a sequence of answers of which the last repeats. Every line is recorded. A line
// nothing answers ends with 127 and says so, so a missing script shows in the failure.
class ScriptedOpenClaw
{
public:
    using Handler = std::function<ShellResult(const QString &line)>;

    // Appends an answer to the key's sequence.
    void on(const QString &key, int exitCode, const QString &output = {});
    // The same with tests/fixtures/<name> as output, each "{name}" of `values` replaced.
    void onFixture(const QString &key, int exitCode, const QString &name, const QMap<QString, QString> &values = {});
    // tests/fixtures/<name>, trimmed, each "{name}" of `values` replaced.
    static QString fixtureText(const QString &name, const QMap<QString, QString> &values = {});
    // An answer with side effects (an archive written, a package installed).
    void onCall(const QString &key, Handler handler);
    // Forgets the key's answers, so that the next ones given replace them.
    void clear(const QString &key);
    // Replaces the key's answers with this one.
    void set(const QString &key, int exitCode, const QString &output = {})
    {
        clear(key);
        on(key, exitCode, output);
    }

    // The runner to hand to OpenClawRuntimeMaintenance.
    std::function<ShellResult(const QString &line)> runner();

    // The OpenClaw arguments of a line, or the whole line when it runs no OpenClaw entry script.
    static QString arguments(const QString &line);
    // Every recorded call as its arguments, in order.
    QStringList calls() const;
    // The recorded lines whose arguments start with, or whose text contains, the key.
    QStringList linesFor(const QString &key) const;

    QStringList lines;

private:
    static bool matches(const QString &line, const QString &key);
    struct Script
    {
        QString key;
        QList<Handler> answers;
        int used = 0;
    };
    QList<Script> m_scripts;
};
