#include "engine/ToolVersionAnswers.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/SearchPath.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace {

// What tells one file from the file put in its place: the path it resolves to, its size and its
// times. The change time is set by the system whenever a file is written or replaced, also when
// an installer restores the modification time from its archive.
QString toolVersionFileIdentity(const QString &path)
{
    const QFileInfo file(QFileInfo(path).canonicalFilePath());
    return file.filePath() + QLatin1Char('\n') + QString::number(file.size()) + QLatin1Char(' ')
        + QString::number(file.lastModified().toMSecsSinceEpoch()) + QLatin1Char(' ')
        + QString::number(file.metadataChangeTime().toMSecsSinceEpoch());
}

} // namespace

ToolVersionAnswers &ToolVersionAnswers::shared()
{
    static ToolVersionAnswers answers;
    return answers;
}

QString ToolVersionAnswers::currentKey(const QString &tool)
{
    // The folders in the order the runners' shell searches them: the selected runtime's, then the
    // leading folders and the inherited path.
    const QString home = platform::Paths::home();
    const platform::Environment environment = platform::currentEnvironment();
    QStringList folders;
    try {
        if (const auto installation = OpenClawRuntimeInstallation::managed(home, environment))
            folders = InstallerEngine::runtimeSearchFolders(*installation);
    } catch (const MaintenanceError &) {
        // No runtime to put first; the command itself reports the selection.
    }
    const auto inherited = environment.constFind(QStringLiteral("PATH"));
    folders += platform::SearchPath::value(home, inherited == environment.cend() ? std::nullopt : std::optional(*inherited))
                   .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString found = QStandardPaths::findExecutable(tool, folders);
    return tool + QLatin1Char('\n') + home + QLatin1Char('\n') + folders.join(QLatin1Char(':')) + QLatin1Char('\n')
        + (found.isEmpty() ? QString() : toolVersionFileIdentity(found));
}

ShellResult ToolVersionAnswers::read(const QString &key, const Run &run)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Tool &tool = m_tools[key];
        if (tool.stored && Clock::now() - tool.answeredAt < m_window)
            return tool.result;
        if (tool.running) {
            const quint64 awaited = tool.finishedRuns + 1;
            const quint64 clears = m_clears;
            m_finished.wait(lock, [&] { return m_tools[key].finishedRuns >= awaited; });
            if (clears == m_clears)
                return m_tools[key].lastOutcome;
            continue; // asked before the answers were forgotten: not an answer for this reader
        }
        tool.running = true;
        ++m_runsStarted;
        const Clock::time_point askedAt = Clock::now();
        const quint64 clears = m_clears;
        lock.unlock();

        ShellResult result;
        try {
            result = run();
        } catch (...) {
            result = {1, QString()};
        }

        lock.lock();
        Tool &finished = m_tools[key];
        // A newer answer (one asked after this run began, stored meanwhile) stays.
        if (clears == m_clears && (!finished.stored || askedAt >= finished.askedAt)) {
            finished.result = result;
            finished.askedAt = askedAt;
            finished.answeredAt = Clock::now();
            finished.stored = true;
        }
        finished.running = false;
        ++finished.finishedRuns;
        finished.lastOutcome = result;
        m_finished.notify_all();
        return result;
    }
}

int ToolVersionAnswers::runsStarted() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_runsStarted;
}

void ToolVersionAnswers::clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_clears;
    for (Tool &tool : m_tools)
        tool.stored = false;
}
