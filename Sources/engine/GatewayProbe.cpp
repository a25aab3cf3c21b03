#include "engine/GatewayProbe.h"

#include "engine/BlockingHttpClient.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SystemResourceMetrics.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/LoopbackProbe.h"
#include "platform/Paths.h"
#include "platform/PortListeners.h"
#include "platform/SearchPath.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

#include <unistd.h>

GatewayProbe &GatewayProbe::shared()
{
    static GatewayProbe probe;
    return probe;
}

std::optional<int> GatewayProbe::port(const QString &home, const platform::Environment &environment)
{
    try {
        // The port the status command reaches: the service's environment, then the process's, then
        // the configuration.
        if (const auto installation = OpenClawRuntimeInstallation::managed(home, environment);
            installation && installation->port)
            return installation->port;
        if (const auto variable = OpenClawRuntimeInstallation::gatewayPort(environment))
            return variable;
        const auto bytes = platform::FileSystem::readRegularFile(
            OpenClawRuntimeInstallation::selectedConfig(home, environment), OpenClawConfigWriter::largestFile);
        const std::optional<QJsonObject> configuration =
            bytes ? OpenClawConfigWriter::parseObject(*bytes) : std::optional<QJsonObject>();
        if (configuration) {
            const QJsonValue mode = configuration->value(QStringLiteral("gateway")).toObject().value(QStringLiteral("mode"));
            // A remote gateway is not on this machine's loopback: only its status can say.
            if (mode.isString() && mode.toString().compare(QLatin1String("remote"), Qt::CaseInsensitive) == 0)
                return std::nullopt;
            if (const auto configured = OpenClawRuntimeInstallation::configuredGatewayPort(*configuration))
                return configured;
        }
        // Nothing configured: the default port is the gateway's only where OpenClaw is installed;
        // without it, whatever answers there is another program (or another user's gateway).
        const QString searchPath = platform::SearchPath::value(home, environment.value(QStringLiteral("PATH")));
        if (QStandardPaths::findExecutable(QStringLiteral("openclaw"), searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts))
                .isEmpty())
            return std::nullopt;
        return OpenClawRuntimeInstallation::defaultGatewayPort;
    } catch (const MaintenanceError &) {
        return std::nullopt;
    }
}

namespace {

QUrl probeAddress(int port, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(path);
    return url;
}

// Whether a process that holds the port is OpenClaw's gateway.
bool isGatewayProcess(const platform::PortListeners::Process &process)
{
    ProcessEntry entry;
    entry.pid = process.pid;
    entry.command = process.command;
    entry.arguments = process.arguments;
    return SystemResourceMetrics::classify({entry}).gateway.contains(process.pid);
}

enum class Holder { Gateway, Other, Unknown };

struct HolderVerdict
{
    Holder holder = Holder::Unknown;
    QString sockets; // the listening sockets, when the system says; what a change of holder changes
    QString detail;
};

// The sockets listening on `port`, as one word that changes whenever the holder does; empty when
// the system does not say.
QString socketsOn(const std::optional<QList<platform::PortListeners::Listener>> &listeners)
{
    QStringList words;
    for (const platform::PortListeners::Listener &listener : listeners.value_or(QList<platform::PortListeners::Listener>()))
        words.append(QString::number(listener.owner) + QLatin1Char('/') + listener.socket);
    return words.join(QLatin1Char(','));
}

// Who holds `port`. The processes are looked up only when the sockets changed since the last look:
// it walks every process of this user.
HolderVerdict holderOf(int port)
{
    static QMutex lastLock;
    static HolderVerdict last;
    const auto listeners = platform::PortListeners::onLoopback(port);
    HolderVerdict verdict;
    verdict.sockets = socketsOn(listeners);
    if (verdict.sockets.isEmpty()) {
        verdict.detail = QStringLiteral("the port's holder cannot be read");
        return verdict;
    }
    {
        const QMutexLocker locker(&lastLock);
        if (last.sockets == verdict.sockets && last.holder != Holder::Unknown)
            return last;
    }
    bool everyProcessRead = true;
    for (const platform::PortListeners::Listener &listener : *listeners) {
        if (listener.owner != uint(::getuid())) {
            verdict.holder = Holder::Other;
            verdict.detail = QStringLiteral("held by user id %1").arg(listener.owner);
            break;
        }
        const QList<platform::PortListeners::Process> processes = platform::PortListeners::holders(listener);
        if (processes.isEmpty())
            everyProcessRead = false;
        for (const platform::PortListeners::Process &process : processes) {
            if (!isGatewayProcess(process)) {
                verdict.holder = Holder::Other;
                verdict.detail = QStringLiteral("held by process %1 (%2)").arg(process.pid).arg(process.command);
                break;
            }
        }
        if (verdict.holder == Holder::Other)
            break;
    }
    if (verdict.holder != Holder::Other) {
        verdict.holder = everyProcessRead ? Holder::Gateway : Holder::Unknown;
        verdict.detail = everyProcessRead ? QStringLiteral("held by the gateway") : QStringLiteral("held by this user");
    }
    const QMutexLocker locker(&lastLock);
    last = verdict;
    return verdict;
}

// The reply's JSON object when it is one; another server on the port answers something else.
std::optional<QJsonObject> probeBody(const BlockingHttpClient::Reply &reply)
{
    const QJsonDocument body = QJsonDocument::fromJson(reply.body);
    return body.isObject() ? std::optional<QJsonObject>(body.object()) : std::nullopt;
}

} // namespace

GatewayProbe::Reading GatewayProbe::probe(int port, std::chrono::milliseconds within)
{
    Reading reading = heard(port, within);
    if (reading.detail.startsWith(QLatin1String("HTTP "))) {
        // Something answered: it counts only from this user's gateway.
        const HolderVerdict holder = holderOf(port);
        reading.holder = holder.sockets;
        reading.detail += QStringLiteral("; ") + holder.detail;
        if (holder.holder == Holder::Other) {
            reading.state = State::Foreign;
        } else if (holder.holder == Holder::Unknown && reading.state != State::NoAnswer) {
            reading.unconfirmed = reading.state;
            reading.state = State::NoAnswer;
        }
    }
    return reading;
}

GatewayProbe::Reading GatewayProbe::heard(int port, std::chrono::milliseconds within)
{
    Reading reading;
    reading.port = port;
    reading.askedAt = Clock::now();
    const auto deadline = reading.askedAt + within;
    const BlockingHttpClient::Bounds bounds{.largestAnswer = largestAnswer, .followRedirects = false};
    const BlockingHttpClient::Reply reply = BlockingHttpClient::get(probeAddress(port, QStringLiteral("/readyz")), within, bounds);
    if (reply.waitExpired) {
        reading.detail = QStringLiteral("no answer within %1 ms").arg(within.count());
        return reading;
    }
    if (!reply.status) {
        reading.detail = reply.error.value_or(QStringLiteral("no answer"));
        return reading;
    }
    reading.detail = QStringLiteral("HTTP %1").arg(*reply.status);
    // Only the gateway's own answer counts: another server on the port says nothing of it.
    const std::optional<QJsonObject> body = probeBody(reply);
    const QJsonValue ready = body ? body->value(QStringLiteral("ready")) : QJsonValue();
    if (!ready.isBool())
        return reading;
    if (*reply.status == 200 && ready.toBool()) {
        reading.state = State::Ready;
        return reading;
    }
    if (*reply.status != 503)
        return reading;
    // Not ready: while it starts, or because a channel of a running gateway fails. Only its start-up
    // answer tells the two apart; a running gateway with a failing channel is left to the status.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return reading;
    const BlockingHttpClient::Reply startup = BlockingHttpClient::get(probeAddress(port, QStringLiteral("/startupz")), left, bounds);
    const std::optional<QJsonObject> phase = startup.status ? probeBody(startup) : std::nullopt;
    if (startup.status == 503 && phase && phase->value(QStringLiteral("status")) == QJsonValue(QStringLiteral("starting"))) {
        reading.state = State::Starting;
        reading.detail += QStringLiteral(", starting");
    } else {
        reading.detail += QStringLiteral(", not ready once started");
    }
    return reading;
}

GatewayProbe::Reading GatewayProbe::read()
{
    return read(false);
}

GatewayProbe::Reading GatewayProbe::freshRead()
{
    return read(true);
}

std::optional<int> GatewayProbe::currentPort() const
{
    std::optional<std::optional<int>> portOverride;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        portOverride = m_portOverride;
    }
    if (portOverride)
        return *portOverride;
    if (platform::LoopbackProbe::enabled())
        return GatewayProbe::port(platform::Paths::home(), platform::currentEnvironment());
    return std::nullopt;
}

GatewayProbe::Reading GatewayProbe::read(bool fresh)
{
    const Clock::time_point askedAt = Clock::now();
    const std::optional<int> port = currentPort();
    if (!port) {
        Reading reading;
        reading.askedAt = askedAt;
        reading.detail = QStringLiteral("no local gateway port");
        return reading;
    }

    // One probe at a time: a reader that waited for another's gets its reading.
    const std::lock_guard<std::mutex> probing(m_probing);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_latest && m_latestPort == *port && m_latest->askedAt >= (fresh ? askedAt : askedAt - sharingWindow))
            return *m_latest;
        ++m_probes;
    }
    Reading reading = probe(*port);
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_vouched && m_vouched->first == *port) {
        if (reading.unconfirmed && reading.holder == m_vouched->second) {
            // A status saw the gateway's RPC answer from this very holder.
            reading.state = *reading.unconfirmed;
            reading.unconfirmed.reset();
        } else if (reading.state == State::Foreign || reading.holder != m_vouched->second
                   || (!reading.unconfirmed && reading.state == State::NoAnswer && reading.holder.isEmpty())) {
            // The holder changed, or (where it cannot be told apart) the port stopped answering.
            m_vouched.reset();
        }
    }
    // A reading asked before the gateway changed answers its own reader, nobody after.
    if (reading.askedAt >= m_forgottenAt) {
        m_latest = reading;
        m_latestPort = *port;
    }
    return reading;
}

void GatewayProbe::setPortOverride(std::optional<std::optional<int>> port)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_portOverride = port;
    m_latest.reset();
}

int GatewayProbe::probesMade() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_probes;
}

void GatewayProbe::clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_forgottenAt = Clock::now();
    m_latest.reset();
}

void GatewayProbe::noteRPCAnswered()
{
    const std::optional<int> port = currentPort();
    if (!port)
        return;
    const QString sockets = socketsOn(platform::PortListeners::onLoopback(*port));
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_vouched = std::pair(*port, sockets);
}

void GatewayProbe::noteRPCFailed()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_vouched.reset();
}

std::optional<int> GatewayProbe::foreignPort() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_latest && m_latest->state == State::Foreign ? std::optional<int>(m_latest->port) : std::nullopt;
}
