#include "engine/GatewayProbe.h"

#include "engine/BlockingHttpClient.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/LoopbackProbe.h"
#include "platform/Paths.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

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

// The reply's JSON object when it is one; another server on the port answers something else.
std::optional<QJsonObject> probeBody(const BlockingHttpClient::Reply &reply)
{
    const QJsonDocument body = QJsonDocument::fromJson(reply.body);
    return body.isObject() ? std::optional<QJsonObject>(body.object()) : std::nullopt;
}

} // namespace

GatewayProbe::Reading GatewayProbe::probe(int port, std::chrono::milliseconds within)
{
    Reading reading;
    reading.askedAt = Clock::now();
    const auto deadline = reading.askedAt + within;
    const BlockingHttpClient::Reply reply = BlockingHttpClient::get(probeAddress(port, QStringLiteral("/readyz")), within);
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
    const BlockingHttpClient::Reply startup = BlockingHttpClient::get(probeAddress(port, QStringLiteral("/startupz")), left);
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

GatewayProbe::Reading GatewayProbe::read(bool fresh)
{
    const Clock::time_point askedAt = Clock::now();
    std::optional<std::optional<int>> portOverride;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        portOverride = m_portOverride;
    }
    std::optional<int> port;
    if (portOverride)
        port = *portOverride;
    else if (platform::LoopbackProbe::enabled())
        port = GatewayProbe::port(platform::Paths::home(), platform::currentEnvironment());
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
    const Reading reading = probe(*port);
    const std::lock_guard<std::mutex> lock(m_mutex);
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
