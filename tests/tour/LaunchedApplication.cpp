/*
 * Runs the built program as a child process for the tests, in two ways. One call starts it,
 * collects its output up to a time limit and returns the result; otherwise start() sends the
 * output to a file and the test follows the process while it lives. That file is the shared state
 * of the second way: start() must come first, since waitForLine() and output() read the path it
 * stores. A test then usually asks the process to quit and waits for its end.
 */
#include "tour/LaunchedApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QThread>

#include <csignal>

// Also creates the home and its runtime folder on disk, so calling it is more than building a map.
platform::Environment LaunchedApplication::environment(const QString &home, const platform::Environment &extra)
{
    platform::Environment environment = platform::currentEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // The preferences and the data folder follow HOME, as on a machine where nothing else says where they live.
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    const QString runtime = home + QStringLiteral("/.runtime");
    QDir().mkpath(runtime);
    // The XDG rules want the runtime folder open to its owner alone, and mkpath leaves the mode to
    // the umask.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // qmlWarnings() depends on this bracketed category at the start of each message.
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("[%{category}] %{message}"));
    // Applied last so that the caller wins: a test passing QT_QPA_PLATFORM as xcb replaces
    // offscreen.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

void LaunchedApplication::layReturningUser(const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/.config/Quillmere"));
    QSettings settings(home + QStringLiteral("/.config/Quillmere/Quillmere.conf"), QSettings::IniFormat);
    // The value reaches the disk at the latest when settings is destroyed on return, before a
    // program is started in this home.
    settings.setValue(QStringLiteral("quillmere.onboardingCompleted"), true);
}

LaunchedApplication::Run LaunchedApplication::run(const platform::Environment &environment,
                                                  std::chrono::milliseconds limit)
{
    platform::ChildProcess child;
    platform::ChildProcess::Options options;
    options.program = QStringLiteral(QUILLMERE_APP_PATH);
    options.environment = environment;
    Run run;
    if (!child.start(options, &run.errors))
        return run;
    const platform::ChildProcess::Collected collected = child.collect({.timeout = limit});
    run.exitStatus = collected.exitStatus;
    run.timedOut = collected.timedOut;
    run.lines = platform::ChildProcess::decode(collected.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = platform::ChildProcess::decode(collected.errors);
    run.warnings = qmlWarnings(run.errors);
    return run;
}

// A line "[qt.qml.binding] loop" matches by its category, "[default] Main.qml:12: error" by its
// document and line number, and "[default] ready" not at all.
QStringList LaunchedApplication::qmlWarnings(const QString &errors)
{
    // The engine's own categories, and any message that names a QML document.
    static const QRegularExpression warning(QStringLiteral(R"(^\[(qml|js|qt\.qml[^\]]*)\]|\.qml:\d+)"));
    QStringList warnings;
    for (const QString &line : errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (warning.match(line).hasMatch())
            warnings.append(line);
    }
    return warnings;
}

bool LaunchedApplication::start(const platform::Environment &environment, const QString &outputFile)
{
    m_outputFile = outputFile;
    // Emptied first, because several starts may share one file and waitForLine() would find a mark
    // left by the one before.
    QFile(outputFile).open(QIODevice::WriteOnly | QIODevice::Truncate);
    platform::ChildProcess::Options options;
    options.program = QStringLiteral(QUILLMERE_APP_PATH);
    options.environment = environment;
    options.output = platform::ChildProcess::Output::File;
    options.outputFile = outputFile;
    return m_process.start(options);
}

bool LaunchedApplication::waitForLine(const QString &line, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // The whole line must be equal, so a half-written mark doesn't count.
    while (!output().split(QLatin1Char('\n')).contains(line)) {
        if (deadline.hasExpired() || !m_process.isRunning())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void LaunchedApplication::askToQuit()
{
    m_process.signalGroup(SIGTERM);
}

std::optional<int> LaunchedApplication::waitForEnd(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (!m_process.hasExited()) {
        if (deadline.hasExpired()) {
            stop();
            // An empty result differs from every exit status, so a comparison with 0 fails on a
            // timeout.
            return std::nullopt;
        }
        QThread::msleep(50);
    }
    return m_process.waitForExit();
}

QString LaunchedApplication::output() const
{
    QFile file(m_outputFile);
    return file.open(QIODevice::ReadOnly) ? platform::ChildProcess::decode(file.readAll()) : QString();
}
