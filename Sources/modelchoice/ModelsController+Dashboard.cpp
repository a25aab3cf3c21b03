#include "modelchoice/ModelsController.h"

#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/Environment.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThreadPool>

// OpenClaw's dashboard opens with the gateway token the configuration holds, which is read again
// first: the user or OpenClaw may have changed it since the start.

void ModelsController::refreshTokenAndOpenDashboard()
{
    if (m_dashboardOpening)
        return;
    m_dashboardOpening = true;
    setDashboardOpenMessage(QString());
    std::function<StepResult()> open = dashboardOpener;
    if (!open)
        open = [] { return InstallerEngine().openDashboard(); };
    const QString home = QDir::homePath();
    const platform::Environment environment = platform::currentEnvironment();
    const QFuture<std::optional<QString>> tokenProbe = WorkerCall::start(
        *QThreadPool::globalInstance(), [home, environment] { return configuredGatewayToken(home, environment); });
    WorkerCall::whenAnswered(this, tokenProbe, [this, open = std::move(open)](const std::optional<QString> &token) {
        // The configuration's token wins over the environment files' and over one the user generated.
        if (token)
            setGatewayToken(*token);
        // The dashboard step starts the gateway when it is down and waits for it.
        WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), open), [this](const StepResult &result) {
            m_dashboardOpening = false;
            if (result.state == InstallState::Fail)
                setDashboardOpenMessage(result.message);
        });
    });
}

std::optional<QString> ModelsController::configuredGatewayToken(const QString &home, const platform::Environment &environment)
{
    QString path;
    try {
        path = OpenClawRuntimeInstallation::selectedConfig(home, environment);
    } catch (const MaintenanceError &) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue token = document.object()
                                 .value(QLatin1String("gateway"))
                                 .toObject()
                                 .value(QLatin1String("auth"))
                                 .toObject()
                                 .value(QLatin1String("token"));
    if (!token.isString())
        return std::nullopt;
    return token.toString();
}
