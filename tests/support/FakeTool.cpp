/*
 * Scripts a fake command-line tool and reads back how it was called. Each object links one shared
 * script into a folder under the tool's name, and test and script then talk through files named
 * after that link. Every setter rewrites the whole `.scenario` file from the state in memory, with
 * inline output stored under `.replies`, and calls() parses the records found under `.calls`.
 */
#include "support/FakeTool.h"

#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Scenario words: blanks and anything unusual become %XX, which the fake decodes.
QString word(const QString &text)
{
    // `not ready` becomes `not%20ready`, while `--port=1` stays as it is. A percent sign is
    // encoded too, so decoding gives back the exact text.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "/+=,:@"));
}

QString seconds(std::chrono::milliseconds duration)
{
    // 1500 ms becomes `1.500`. Three decimals keep every millisecond, and QString::number() writes
    // a point in any locale.
    return QString::number(double(duration.count()) / 1000.0, 'f', 3);
}

QByteArray readAll(const QString &path, bool *exists = nullptr)
{
    QFile file(path);
    // Whether the file opened is reported apart from its bytes, since a missing file and an empty
    // one both read as no bytes.
    const bool opened = file.open(QIODevice::ReadOnly);
    if (exists)
        *exists = opened;
    return opened ? file.readAll() : QByteArray();
}

QList<QByteArray> splitTerminated(const QByteArray &bytes)
{
    // The items a, empty, b are stored with a NUL after each and split into a, empty, b, empty.
    // Only the last is dropped, so an empty argument in the middle survives.
    QList<QByteArray> items = bytes.split('\0');
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast(); // every item ends with NUL, so the last split is empty
    return items;
}

} // namespace

FakeOutput FakeOutput::file(const QString &path)
{
    FakeOutput output;
    output.m_file = path;
    return output;
}

QString fixturePath(const QString &name)
{
    return QStringLiteral(QUILLMERE_TEST_FIXTURES_DIR) + QLatin1Char('/') + name;
}

FakeOutput fixture(const QString &name)
{
    const QString path = fixturePath(name);
    // A missing fixture fails the test but does not stop it; the path is returned all the same.
    EXPECT_TRUE(QFile::exists(path)) << "no fixture " << path.toStdString();
    return FakeOutput::file(path);
}

FakeTool::FakeTool(const QString &directory, const QString &name)
    : m_directory(directory)
    , m_name(name)
{
    QDir().mkpath(directory);
    // Clears what an earlier fake of this name left: the link could not be made over an existing
    // file, and old call records would show up in calls().
    QFile::remove(path());
    QDir(path() + QStringLiteral(".calls")).removeRecursively();
    QDir(path() + QStringLiteral(".replies")).removeRecursively();
    const QString script = QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/fake-tool");
    EXPECT_TRUE(QFile::link(script, path())) << "cannot link " << path().toStdString();
    writeScenario();
}

QString FakeTool::path() const
{
    return m_directory + QLatin1Char('/') + m_name;
}

FakeTool &FakeTool::reply(const FakeReply &reply)
{
    // Replaces any former fallback. writeScenario() puts it after all rules, no matter when it was
    // set.
    m_fallback = reply;
    writeScenario();
    return *this;
}

FakeTool &FakeTool::reply(const FakeWhen &when, const FakeReply &reply)
{
    m_rules.append({when, reply});
    writeScenario();
    return *this;
}

FakeTool &FakeTool::replyFirst(const FakeWhen &when, const FakeReply &reply)
{
    // Goes ahead of every rule given so far, so of two such calls the later one ends up first.
    m_rules.prepend({when, reply});
    writeScenario();
    return *this;
}

FakeTool &FakeTool::readInput(bool read)
{
    m_readInput = read;
    writeScenario();
    return *this;
}

FakeTool &FakeTool::recordEnvironment(const QStringList &names)
{
    m_environment = names;
    writeScenario();
    return *this;
}

QString FakeTool::outputKey(const char *key, const FakeOutput &output, const QString &storedName) const
{
    // Empty output gets no line in the scenario and no file.
    if (output.isEmpty())
        return {};
    QString file = output.filePath();
    if (file.isEmpty()) {
        // Bytes given inline go to a file too, so that the fake writes them exactly.
        file = path() + QStringLiteral(".replies/") + storedName;
        QDir().mkpath(path() + QStringLiteral(".replies"));
        QString error;
        // Stored before the scenario that names it is written, since writeScenario() calls this
        // while still building its text.
        EXPECT_TRUE(platform::FileSystem::writeFileAtomically(file, output.bytes(), 0600, &error))
            << error.toStdString();
    }
    return QLatin1String(key) + QLatin1Char(' ') + word(file) + QLatin1Char('\n');
}

void FakeTool::writeScenario()
{
    QString text = QStringLiteral("# Written by FakeTool for %1\n").arg(m_name);
    if (m_readInput)
        text += QStringLiteral("read-stdin\n");
    if (!m_environment.isEmpty()) {
        QStringList names;
        for (const QString &name : m_environment)
            names.append(word(name));
        text += QStringLiteral("env ") + names.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }

    // A copy, because the fallback is added as a last, unconditional rule; added to m_rules, it
    // would pile up with each rewrite.
    QList<Rule> rules = m_rules;
    if (m_fallback)
        rules.append({std::nullopt, *m_fallback});
    // Stored output is numbered by position: the second rule uses 2.out and 2.err. replyFirst()
    // shifts the positions, but all inline output is stored anew each time, so numbers and rules
    // keep matching.
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const Rule &rule = rules.at(i);
        QString header = QStringLiteral("\nreply");
        if (rule.when && rule.when->call > 0)
            header += QStringLiteral(" call %1").arg(rule.when->call);
        // Call 2 containing `gateway` and `status` gives `reply call 2 args-contain gateway
        // status`. With `exactly` an empty list still writes `args`, which asks for no arguments;
        // without it an empty list sets no condition.
        if (rule.when && (rule.when->exactly || !rule.when->arguments.isEmpty())) {
            header += rule.when->exactly ? QStringLiteral(" args") : QStringLiteral(" args-contain");
            for (const QString &argument : rule.when->arguments)
                header += QLatin1Char(' ') + word(argument);
        }
        text += header + QLatin1Char('\n');

        const FakeReply &reply = rule.reply;
        text += QStringLiteral("exit %1\n").arg(reply.exitCode);
        text += outputKey("stdout-file", reply.output, QStringLiteral("%1.out").arg(i + 1));
        text += outputKey("stderr-file", reply.errors, QStringLiteral("%1.err").arg(i + 1));
        // Durations of zero are left out, here and below.
        if (reply.linePause.count() > 0)
            text += QStringLiteral("line-pause ") + seconds(reply.linePause) + QLatin1Char('\n');
        if (reply.delay.count() > 0)
            text += QStringLiteral("delay ") + seconds(reply.delay) + QLatin1Char('\n');
        if (reply.startDelay.count() > 0)
            text += QStringLiteral("start-delay ") + seconds(reply.startDelay) + QLatin1Char('\n');
        if (reply.grandchildHolds.count() > 0)
            text += QStringLiteral("grandchild ") + seconds(reply.grandchildHolds) + QLatin1Char('\n');
        if (reply.ignoreTerm)
            text += QStringLiteral("ignore-term\n");
        if (!reply.holdUntil.isEmpty())
            text += QStringLiteral("hold-until ") + word(reply.holdUntil) + QLatin1Char('\n');
    }

    QString error;
    // Replaced in one step, so a fake starting meanwhile reads either the former scenario or the
    // new one, never half of it.
    EXPECT_TRUE(platform::FileSystem::writeFileAtomically(path() + QStringLiteral(".scenario"), text.toUtf8(),
                                                          0600, &error))
        << error.toStdString();
}

QList<FakeCall> FakeTool::calls() const
{
    const QDir callsDir(path() + QStringLiteral(".calls"));
    QList<int> numbers;
    for (const QString &entry : callsDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const int number = entry.toInt(&isNumber);
        if (isNumber)
            numbers.append(number);
    }
    // Sorted as numbers to give call order; as text, 10 would come before 2.
    std::sort(numbers.begin(), numbers.end());

    QList<FakeCall> calls;
    for (int number : numbers) {
        const QString record = callsDir.filePath(QString::number(number)) + QLatin1Char('/');
        // A call skipped here turns up in a later calls(), once its marker exists.
        if (!QFileInfo::exists(record + QStringLiteral("recorded")))
            continue; // still being written
        FakeCall call;
        for (const QByteArray &argument : splitTerminated(readAll(record + QStringLiteral("args"))))
            call.arguments.append(QString::fromUtf8(argument));
        bool hasInput = false;
        const QByteArray input = readAll(record + QStringLiteral("stdin"), &hasInput);
        // Set only when a stdin record exists, which keeps input that was empty apart from input
        // that was not recorded.
        if (hasInput)
            call.input = input;
        for (const QByteArray &entry : splitTerminated(readAll(record + QStringLiteral("env")))) {
            // Split at the first equals sign, so `A=b=c` gives the name `A` and the value `b=c`.
            const qsizetype equals = entry.indexOf('=');
            call.environment.insert(QString::fromUtf8(entry.left(equals)), QString::fromUtf8(entry.mid(equals + 1)));
        }
        call.workingDirectory = QString::fromUtf8(readAll(record + QStringLiteral("cwd")));
        call.pid = readAll(record + QStringLiteral("pid")).toLongLong();
        // Without such a file the bytes are empty and convert to 0, which stands for no
        // grandchild.
        call.grandchildPid = readAll(record + QStringLiteral("grandchild")).toLongLong();
        calls.append(call);
    }
    return calls;
}
