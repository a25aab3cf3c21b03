/*
 * Runs `openclaw` commands for routed chat and turns the way they end into an output or an
 * exception. The path of a command has two steps: runCommand starts the child and collects its
 * output without judging it, then judged throws for a timeout or a non-zero exit. Most callers
 * take both steps through command, while configurationValid looks at the raw output first because
 * a failed run can still hold its answer. The gateway's port comes from the configuration and the
 * managed installation, with no command run. The free functions supply the home folder, the
 * redacted failure text and the chat agent.
 */
#include "routedchat/RoutedChatService.h"

#include "chat/ChatAgentRunner.h"
#include "engine/BoundedProcessRunner.h"
#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SecretRedactor.h"
#include "goals/GoalControllerResourceLocator.h"
#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/UserCharacters.h"
#include "routedchat/RoutedChatError.h"
#include "routedchat/RoutedChatServiceSupport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>

#include <thread>

using namespace Qt::StringLiterals;
using platform::ChildProcess;

QString routedFailureTail(const QString &output)
{
    // Redacted whole first, so a secret that straddles the cut is never half shown.
    return platform::UserCharacters::last(SecretRedactor::redactConfigText(output), 1000);
}

QString routedHome()
{
    QString home = platform::Paths::home();
    // The size test keeps a home of "/" as it is; "/Users/me//" loses both slashes and becomes
    // "/Users/me".
    while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    return home;
}

RoutedChatService::RoutedChatService(QString decisionModel, Wait wait, ResourceLocator locateResource)
    : m_decisionModel(std::move(decisionModel))
    , m_wait(std::move(wait))
    , m_locateResource(std::move(locateResource))
{
    // The lookup is filled in once here, so later code can call it without a test; an empty wait
    // stays empty and is tested at each call instead.
    if (!m_locateResource)
        m_locateResource = [](const QString &name) { return GoalControllerResourceLocator::locate(name); };
}

void RoutedChatService::wait(std::chrono::milliseconds duration) const
{
    if (m_wait)
        m_wait(duration);
    else
        std::this_thread::sleep_for(duration);
}

RoutedChatService::RawCommand RoutedChatService::runCommand(const QStringList &words, int timeoutSeconds) const
{
    const QString home = routedHome();
    const platform::Environment environment = platform::currentEnvironment();

    // A runtime that cannot be selected unambiguously throws here, before anything starts.
    ChildProcess::Options options;
    OpenClawRuntimeInstallation::configureCLIProcess(options, words, environment, home);
    // The child gets no input of ours, and its error text joins the output, because judged
    // searches and quotes that one text when a command fails.
    options.input = ChildProcess::Input::Null;
    options.errors = ChildProcess::Errors::Merged;

    ChildProcess child;
    QString startError;
    if (!child.start(options, &startError))
        throw RoutedPlatformError(startError);
    // The limit ends the whole group, and reading stops once the child is gone, so a grandchild
    // that keeps the pipe open cannot hold the call past it.
    const BoundedProcessRunner::Result collected = BoundedProcessRunner::collect(child, timeoutSeconds);
    // A non-zero exit or a timeout is returned rather than thrown, so that the caller can still
    // read what the command printed.
    return {collected.exitCode, ChildProcess::decode(collected.output).trimmed(), collected.timedOut};
}

RoutedChatService::CommandResult RoutedChatService::judged(const QStringList &words, const RawCommand &raw)
{
    const QString &output = raw.output;
    // The timeout is tested before the exit code, so a run ended by its limit is reported as timed
    // out whatever code it left.
    if (raw.timedOut)
        throw RoutedChatError(RoutedChatError::Kind::commandTimedOut);
    if (raw.exitCode != 0) {
        // mid returns a shorter list when there are fewer than three words, which then compares
        // unequal, so a command such as `--version` needs no length check.
        if (words.mid(0, 3) == QStringList{u"gateway"_s, u"call"_s, u"quillmere.router.classify"_s}
            && output.contains(QLatin1String("unknown method: quillmere.router.classify"), Qt::CaseInsensitive))
            throw RoutedChatError(RoutedChatError::Kind::routerSetupRequired);
        throw RoutedChatError::commandFailed(QStringLiteral("Local router command failed: ") + routedFailureTail(output));
    }
    return {0, output};
}

void RoutedChatService::checkPrerequisites() const
{
    // Printing its version is no work at all: the limit is the tool's start.
    const QString output = command({u"--version"_s}, toolStartSeconds).output;

    // The first dotted run of numbers, read as decimal integers.
    QStringList tokens;
    QString current;
    // Output such as "build 7, 2026.10.1-2" gives the tokens "7", "2026.10.1" and "2"; the loop
    // below passes over "7" for want of a dot and stops after the second token.
    for (const QChar c : output) {
        if (c.isNumber() || c == QLatin1Char('.')) {
            current.append(c);
        } else if (!current.isEmpty()) {
            tokens.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        tokens.append(current);
    QList<int> numbers;
    for (const QString &token : tokens) {
        if (!token.contains(QLatin1Char('.')))
            continue;
        // Empty parts are skipped, so a full stop after the version, as in "2026.9.6.", adds no
        // number.
        for (const QString &piece : token.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int number = piece.toInt(&ok);
            if (ok)
                numbers.append(number);
        }
        break;
    }
    const QList<int> minimum = {2026, 9, 6};
    // Lists compare number by number from the left: 2026.10.0 passes because 10 is above 9, which
    // a text comparison would get wrong. Fewer than three numbers, as in "2026.9" or output
    // without a version, counts as too old.
    if (numbers.size() < 3 || numbers.mid(0, 3) < minimum)
        throw RoutedChatError(RoutedChatError::Kind::requiresOpenClawUpdate);

    // Called only for its exception when the gateway is remote or its port is out of range; the
    // port itself is not needed here.
    localGatewayPort();
}

int RoutedChatService::localGatewayPort() const
{
    // Without a readable configuration an empty object stands in, so the mode test passes and the
    // port falls through to the managed installation or the default.
    const QJsonObject configuration = InstallerEngine().readOpenClawConfig().value_or(QJsonObject());
    const QJsonObject gateway = configuration.value(u"gateway"_s).toObject();
    const QJsonValue mode = gateway.value(u"mode"_s);
    if (mode.isString() && mode.toString().toLower() == QLatin1String("remote"))
        throw RoutedChatError(RoutedChatError::Kind::gatewayNotLocal);

    // A managed installation's port wins over the one in the configuration, but only after the
    // remote test above, which applies to both.
    const auto installation = OpenClawRuntimeInstallation::managed(routedHome(), platform::currentEnvironment());
    if (installation && installation->port)
        return *installation->port;

    const QJsonValue port = gateway.value(u"port"_s);
    if (!port.isDouble())
        return OpenClawRuntimeInstallation::defaultGatewayPort;
    const double value = port.toDouble();
    // The range is tested on the double, before the cast, because converting a double that int
    // cannot hold is undefined. A fraction inside the range is cut off, so 18000.7 gives 18000.
    if (!(value >= 1 && value <= 65535))
        throw RoutedChatError(RoutedChatError::Kind::gatewayNotLocal);
    return int(value);
}

RoutedChatService::CommandResult RoutedChatService::command(const QStringList &words, int timeoutSeconds) const
{
    return judged(words, runCommand(words, timeoutSeconds));
}

bool RoutedChatService::configurationValid() const
{
    const QStringList words = {u"config"_s, u"validate"_s, u"--json"_s};
    const RawCommand raw = runCommand(words, 60);
    if (!raw.timedOut) {
        const std::optional<QJsonObject> answer = InstallerEngine::firstJSONObject(raw.output);
        // Only the JSON value true counts as valid; the text "true" or the number 1 gives false.
        if (answer && answer->contains(u"valid"_s))
            return answer->value(u"valid"_s) == QJsonValue(true);
    }
    // Reached after a timeout or without a verdict in the output. judged throws for the timeout
    // and for a failed exit, so false is returned only when the command exited 0 and said nothing
    // about validity.
    judged(words, raw);
    return false;
}

bool RoutedChatService::canRetryPluginReload(const QString &text)
{
    // Both phrases must appear, in this exact case; either one alone does not permit a retry.
    return text.contains(QLatin1String("still has active retained work"))
        && text.contains(QLatin1String("replacement not applied"));
}

QString routedChatAgent()
{
    const std::optional<QString> agent = InstallerEngine().resolvedChatAgentID();
    if (!agent)
        throw RoutedChatError(RoutedChatError::Kind::noAgent);
    return *agent;
}
