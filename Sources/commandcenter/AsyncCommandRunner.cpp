#include "commandcenter/AsyncCommandRunner.h"

#include "commandcenter/CommandOutputLines.h"
#include "engine/GatewayStatusService.h"
#include "engine/InstallerEngine.h"
#include "platform/ChildProcess.h"
#include "platform/GatewayServiceManager.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>

#include <memory>

namespace {

// A supervised service command waits for the gateway to start or stop; a start that takes longer
// than this has failed.
constexpr int serviceCommandLimitSeconds = 90;

} // namespace

QThreadPool &AsyncCommandRunner::pool()
{
    // Gateway commands can run for minutes, so they never share the general pool's few threads.
    static QThreadPool *const runs = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(32);
        return created;
    }();
    return *runs;
}

std::optional<QString> AsyncCommandRunner::serviceCommandArguments(const QString &command)
{
    static const QRegularExpression serviceCommand(
        QStringLiteral("^\\s*openclaw\\s+(gateway\\s+(start|stop|restart|install)(\\s.*)?)$"));
    const QRegularExpressionMatch match = serviceCommand.match(command);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).trimmed();
}

void AsyncCommandRunner::run(const QString &command, OutputHandler onOutput, CompletionHandler onComplete) const
{
    if (platform::GatewayServiceManager::current() == platform::GatewayServiceManagerKind::Supervised) {
        if (const auto arguments = serviceCommandArguments(command)) {
            pool().start([arguments = *arguments, onOutput, onComplete] {
                const ShellResult result = InstallerEngine().gatewayCLI(arguments, serviceCommandLimitSeconds);
                CommandOutputLines::split(result.output, onOutput);
                onComplete(result.exitCode);
            });
            return;
        }
    }

    auto child = std::make_shared<platform::ChildProcess>();
    if (const auto failed = InstallerEngine::startLoginShell(*child, InstallerEngine::shellPathPrefix(command), command,
                                                             platform::ChildProcess::Errors::Merged)) {
        // The engine's text is "Failed command: <command>" and, on the next line, the reason.
        onOutput(QStringLiteral("Error: ") + failed->output.section(QLatin1Char('\n'), 1));
        onComplete(-1);
        return;
    }
    pool().start([child, onOutput, onComplete, changes = GatewayStatusService::changesGateway(command),
                  intent = GatewayStatusService::intentOf(command)] {
        CommandOutputLines lines(onOutput);
        int exitCode = 0;
        {
            // What the screens were told of the gateway before a start or stop is forgotten
            // before its end is reported.
            const GatewayStatusService::Change change(changes, intent);
            platform::ChildProcess::CollectOptions options;
            options.onOutput = [&lines](const QByteArray &chunk) { lines.append(chunk); };
            exitCode = child->collect(options).exitStatus;
        }
        lines.finish();
        onComplete(exitCode);
    });
}
