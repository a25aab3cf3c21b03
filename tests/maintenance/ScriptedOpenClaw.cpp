/*
 * Answers the command lines of maintenance from scripted replies and records them. on(),
 * onFixture() and onCall() all end in one list of scripts, which runner() searches for each line;
 * calls() and linesFor() read the record afterwards. matches() decides both which script answers
 * and which lines linesFor() returns, so a key means the same in both places. The runner refers to
 * this object, which must stay alive and in place while it is used.
 */
#include "ScriptedOpenClaw.h"

#include "support/FakeTool.h"

#include <QtCore/QFile>

void ScriptedOpenClaw::on(const QString &key, int exitCode, const QString &output)
{
    onCall(key, [exitCode, output](const QString &) { return ShellResult{exitCode, output}; });
}

void ScriptedOpenClaw::onFixture(const QString &key, int exitCode, const QString &name,
                                 const QMap<QString, QString> &values)
{
    on(key, exitCode, fixtureText(name, values));
}

QString ScriptedOpenClaw::fixtureText(const QString &name, const QMap<QString, QString> &values)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    QString text = QString::fromUtf8(file.readAll()).trimmed();
    // Replacement runs in key order, so a value containing a later "{key}" has that replaced too.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        text.replace(QLatin1Char('{') + value.key() + QLatin1Char('}'), value.value());
    return text;
}

void ScriptedOpenClaw::onCall(const QString &key, Handler handler)
{
    for (Script &script : m_scripts) {
        if (script.key == key) {
            script.answers.append(std::move(handler));
            return;
        }
    }
    m_scripts.append({key, {std::move(handler)}, 0});
}

void ScriptedOpenClaw::clear(const QString &key)
{
    m_scripts.removeIf([&key](const Script &script) { return script.key == key; });
}

std::function<ShellResult(const QString &)> ScriptedOpenClaw::runner()
{
    return [this](const QString &line) {
        lines.append(line);
        for (Script &script : m_scripts) {
            if (!matches(line, script.key))
                continue;
            // With two answers, successive calls use index 0, 1, 1 and so on.
            const qsizetype index = std::min<qsizetype>(script.used++, script.answers.size() - 1);
            return script.answers[index](line);
        }
        return ShellResult{127, QStringLiteral("unscripted: ") + arguments(line)};
    };
}

QString ScriptedOpenClaw::arguments(const QString &line)
{
    static const QString entry = QStringLiteral("openclaw.mjs' ");
    const qsizetype found = line.lastIndexOf(entry);
    return found < 0 ? line : line.mid(found + entry.size());
}

QStringList ScriptedOpenClaw::calls() const
{
    QStringList all;
    for (const QString &line : lines)
        all.append(arguments(line));
    return all;
}

QStringList ScriptedOpenClaw::linesFor(const QString &key) const
{
    QStringList found;
    for (const QString &line : lines) {
        if (matches(line, key))
            found.append(line);
    }
    return found;
}

bool ScriptedOpenClaw::matches(const QString &line, const QString &key)
{
    const QString args = arguments(line);
    // arguments() returns the line unchanged when it finds no entry script, so equality marks the
    // lines where the key may stand anywhere.
    return args == line ? line.contains(key) : args.startsWith(key);
}
