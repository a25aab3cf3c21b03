/*
 * Plays a command runner from a script held in memory. A call is reduced to its arguments,
 * recorded, matched against the scripted beginnings and answered with the next reply of the best
 * match; a use counter per beginning tells which reply is next.
 */
#include "support/ScriptedOpenClaw.h"

#include "support/FakeTool.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

ScriptedOpenClaw::Reply ScriptedOpenClaw::fixture(int exitCode, const QString &name, const QString &package)
{
    QFile file(fixturePath(QStringLiteral("update-transaction/") + name));
    // A missing fixture fails the test, but the reply is still returned, with empty output.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "no fixture " << name.toStdString();
    QString output = QString::fromUtf8(file.readAll()).trimmed();
    if (!package.isEmpty())
        output.replace(QStringLiteral("@PACKAGE@"), package);
    return {exitCode, output, {}};
}

QString ScriptedOpenClaw::argumentsOf(const QString &commandLine)
{
    const qsizetype script = commandLine.lastIndexOf(QLatin1String(".mjs' "));
    // The marker is six characters long, so "'/x/tool.mjs' update --json" gives "update --json".
    if (script >= 0)
        return commandLine.mid(script + 6);
    static const QRegularExpression alarm(QStringLiteral("^perl -e 'alarm [0-9]+; exec @ARGV or exit 127' "));
    return QString(commandLine).remove(alarm);
}

ShellResult ScriptedOpenClaw::operator()(const QString &commandLine)
{
    const QString arguments = argumentsOf(commandLine);
    m_calls.append(arguments);
    m_lines.append(commandLine);
    QString best;
    bool found = false;
    for (auto it = m_script.cbegin(); it != m_script.cend(); ++it) {
        // With "update" and "update status" scripted, "update status --json" takes the second. The
        // flag lets an empty beginning match as a catch-all.
        if (arguments.startsWith(it.key()) && (!found || it.key().size() > best.size())) {
            best = it.key();
            found = true;
        }
    }
    if (!found || m_script.value(best).isEmpty())
        return {127, QStringLiteral("unscripted: ") + arguments};
    const QList<Reply> &replies = m_script[best];
    const qsizetype used = m_used.value(best);
    m_used[best] = used + 1;
    // With two replies, the third call has used = 2 and takes index min(2, 1) = 1, the last one
    // again.
    const Reply &reply = replies.at(std::min(used, replies.size() - 1));
    if (reply.effect)
        reply.effect();
    return {reply.exitCode, reply.output};
}

qsizetype ScriptedOpenClaw::count(const QString &arguments) const
{
    // Counts by beginning whatever answered the call, so "update" also counts "update status" and
    // unscripted calls.
    return std::count_if(m_calls.cbegin(), m_calls.cend(),
                         [&arguments](const QString &call) { return call.startsWith(arguments); });
}
