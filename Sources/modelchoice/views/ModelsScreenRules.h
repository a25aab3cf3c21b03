#pragma once

#include "engine/RuntimeSnapshot.h"
#include "models/OpenRouterModel.h"
#include "modelchoice/ModelsController.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The rules the Models screen's cards show: which texts, icons and statuses they carry for the
// state they are given. Pure, so that each is checked as a table.
namespace ModelsScreenRules {

using InferenceMode = ModelsController::InferenceMode;

// One labelled status row of the configured and current model cards.
struct ModelRow
{
    QString title;
    QString subtitle;
    QString icon;
    QString status;

    friend bool operator==(const ModelRow &, const ModelRow &) = default;
};

// One variant of the model inventory list.
struct Inventory
{
    QString title;
    QString icon;
    int count = 0;
    QStringList rows;
    QString emptyText;

    friend bool operator==(const Inventory &, const Inventory &) = default;
};

// The "Mode" summary card's icon: a computer for the local route, a cloud for every other one.
QString routeIcon(RuntimeRoute route);

// The sign-in models among the chat's choices: ids that, trimmed, begin with one of the sign-in
// runtimes' prefixes; kept in order and unchanged.
QList<OpenRouterModel> oauthModelChoices(const QList<OpenRouterModel> &chatModels);

// The two apply buttons are disabled while an apply runs, and in the cloud and local modes while
// that mode's selection is empty.
bool applyDisabled(InferenceMode mode, bool applyInProgress, const QString &selectedLocal, const QString &selectedCloud);

// What the configured model card's row says of the selection in `mode`.
struct SelectionState
{
    InferenceMode mode = InferenceMode::Cloud;
    QString oauthModel;
    QString cloudModel;
    QString localModel;
    bool cloudAuthConfigured = false;
    bool localModelsListed = false;
};
ModelRow modeRow(const SelectionState &selection);

// The current model card's four rows, always all four.
struct CurrentState
{
    RuntimeHealth health = RuntimeHealth::Checking;
    QString runningLabel;
    QString cloudModel;
    bool cloudAuthConfigured = false;
    QString localModel;
    bool localModelsListed = false;
    QString loadedModel;
};
QList<ModelRow> currentRows(const CurrentState &state);

// The inventory of the backend in `mode`: the sign-in models (all of them, by id), the cloud catalog
// (the live list, else the built-in one, by name) or LM Studio's models; the last two list at most
// eight while counting all.
Inventory inventory(InferenceMode mode, const QList<OpenRouterModel> &chatModels, const QList<OpenRouterModel> &liveCloud,
                    const QList<OpenRouterModel> &builtInCloud, const QStringList &localModels);

// Decision plugins came with OpenClaw 2026.9.6; a text without a version number counts as older.
bool decisionPluginsSupported(const QString &installedVersion);
// The first setup step's detail for the installed version text.
QString decisionUpdateDetail(const QString &installedVersion);

} // namespace ModelsScreenRules
