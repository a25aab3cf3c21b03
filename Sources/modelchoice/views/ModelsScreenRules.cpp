/*
 * Computes the texts, icons, statuses and enabled states of the Models screen's cards from the
 * values passed in. Nothing here reads the controller: ModelsScreenModel gathers the values, calls
 * these functions and converts the results for QML. Most rules branch on the inference mode, with
 * the local one handled after the switch where a row or a list is built. The sign-in filter serves
 * both the picker and the inventory, so the two agree on what a sign-in model is.
 */
#include "modelchoice/views/ModelsScreenRules.h"

#include "engine/InstallerEngine.h"

namespace ModelsScreenRules {

namespace {

QString orElse(const QString &text, const QString &fallback)
{
    // Only an empty text is replaced; one made of spaces is kept.
    return text.isEmpty() ? fallback : text;
}

QString readyOr(bool ready, const QString &otherwise)
{
    return ready ? QStringLiteral("Ready") : otherwise;
}

} // namespace

QString routeIcon(RuntimeRoute route)
{
    // Unavailable is not Local, so it shows the cloud too.
    return route == RuntimeRoute::Local ? QStringLiteral("desktopcomputer") : QStringLiteral("cloud.fill");
}

QList<OpenRouterModel> oauthModelChoices(const QList<OpenRouterModel> &chatModels)
{
    // The closing slash makes each prefix match a whole provider name: "openai/x" passes by the
    // second entry, "openai-codex/x" needs the first, and "openai-other/x" passes by neither. Case
    // counts.
    static const QStringList prefixes = {QStringLiteral("openai-codex/"), QStringLiteral("openai/"),
                                         QStringLiteral("google-gemini-cli/"), QStringLiteral("github-copilot/")};
    QList<OpenRouterModel> choices;
    for (const OpenRouterModel &model : chatModels) {
        // Trimming serves the comparison only. The model is appended with its id as it came, so
        // later lookups by id still match the source list.
        const QString id = model.id.trimmed();
        if (std::any_of(prefixes.begin(), prefixes.end(), [&id](const QString &prefix) { return id.startsWith(prefix); }))
            choices.append(model);
    }
    return choices;
}

bool applyDisabled(InferenceMode mode, bool applyInProgress, const QString &selectedLocal, const QString &selectedCloud)
{
    // Each mode looks at its own selection only: in local mode an empty local selection disables
    // the button even when a cloud model is chosen.
    switch (mode) {
    case InferenceMode::Local: return applyInProgress || selectedLocal.isEmpty();
    case InferenceMode::Cloud: return applyInProgress || selectedCloud.isEmpty();
    case InferenceMode::OAuth: return applyInProgress;
    }
    // For a mode value the switch doesn't list, only a running apply disables.
    return applyInProgress;
}

ModelRow modeRow(const SelectionState &selection)
{
    switch (selection.mode) {
    case InferenceMode::OAuth:
        return {QStringLiteral("OAuth model"), selection.oauthModel, QStringLiteral("person.badge.key"),
                readyOr(selection.cloudAuthConfigured, QStringLiteral("Needs login"))};
    case InferenceMode::Cloud:
        return {QStringLiteral("Cloud model"), orElse(selection.cloudModel, QStringLiteral("No cloud model selected")),
                QStringLiteral("cloud.fill"), readyOr(selection.cloudAuthConfigured, QStringLiteral("Needs auth"))};
    // Leaves the switch for the return below, so the function also ends in a return for a value
    // that isn't listed.
    case InferenceMode::Local:
        break;
    }
    // The status follows whether models are listed, not whether one is selected: with models
    // listed and none chosen, the row reads "No LM Studio model selected" and "Ready".
    return {QStringLiteral("Local model"), orElse(selection.localModel, QStringLiteral("No LM Studio model selected")),
            QStringLiteral("desktopcomputer"), readyOr(selection.localModelsListed, QStringLiteral("No model"))};
}

QList<ModelRow> currentRows(const CurrentState &state)
{
    // Stays empty for a health value the switch doesn't list. It describes the first row only; the
    // other three derive their status from their own fields.
    QString running;
    switch (state.health) {
    case RuntimeHealth::Checking: running = QStringLiteral("Checking..."); break;
    case RuntimeHealth::Ready: running = QStringLiteral("Ready"); break;
    case RuntimeHealth::Attention: running = QStringLiteral("Needs attention"); break;
    case RuntimeHealth::Blocked: running = QStringLiteral("Action required"); break;
    }
    // Decides the last row's status by the same test orElse applies to its subtitle, so "Active"
    // always stands beside a model name.
    const bool loaded = !state.loadedModel.isEmpty();
    return {
        {QStringLiteral("Running model"), state.runningLabel, QStringLiteral("cpu"), running},
        {QStringLiteral("Selected cloud"), orElse(state.cloudModel, QStringLiteral("None selected")), QStringLiteral("cloud.fill"),
         readyOr(state.cloudAuthConfigured, QStringLiteral("Needs auth"))},
        {QStringLiteral("Selected local"), orElse(state.localModel, QStringLiteral("None selected")),
         QStringLiteral("desktopcomputer"), readyOr(state.localModelsListed, QStringLiteral("Scan needed"))},
        {QStringLiteral("Loaded in LM Studio"), orElse(state.loadedModel, QStringLiteral("No model currently loaded")),
         QStringLiteral("memorychip"), loaded ? QStringLiteral("Active") : QStringLiteral("Not running")},
    };
}

Inventory inventory(InferenceMode mode, const QList<OpenRouterModel> &chatModels, const QList<OpenRouterModel> &liveCloud,
                    const QList<OpenRouterModel> &builtInCloud, const QStringList &localModels)
{
    // Caps the rows of the cloud and local lists, never the count: 20 models give a count of 20
    // and 8 rows.
    constexpr int shownRows = 8;
    Inventory result;
    switch (mode) {
    case InferenceMode::OAuth: {
        // Filtered here as well, so a caller may pass the chat's full list. The count is taken
        // after filtering and equals the number of rows.
        const QList<OpenRouterModel> choices = oauthModelChoices(chatModels);
        result = {QStringLiteral("OAuth backend"), QStringLiteral("person.badge.key"), int(choices.size()), {},
                  QStringLiteral("No OAuth model loaded yet.")};
        for (const OpenRouterModel &choice : choices)
            result.rows.append(choice.id);
        return result;
    }
    case InferenceMode::Cloud: {
        // Both operands are lists of the same type that outlive this call, so the reference binds
        // to one of them without copying the catalog.
        const QList<OpenRouterModel> &catalog = liveCloud.isEmpty() ? builtInCloud : liveCloud;
        result = {QStringLiteral("Cloud catalog"), QStringLiteral("cloud.fill"), int(catalog.size()), {},
                  QStringLiteral("No cloud catalog loaded.")};
        // The type is spelled out because shownRows is an int and size() a qsizetype, from which
        // std::min can't deduce one type. A catalog of 3 stops the loop at 3.
        for (qsizetype i = 0; i < std::min<qsizetype>(shownRows, catalog.size()); ++i)
            result.rows.append(catalog[i].displayName);
        return result;
    }
    case InferenceMode::Local:
        break;
    }
    // mid() returns what there is when the list holds fewer than eight names.
    return {QStringLiteral("Local models"), QStringLiteral("internaldrive.fill"), int(localModels.size()),
            localModels.mid(0, shownRows), QStringLiteral("No local model detected.")};
}

bool decisionPluginsSupported(const QString &installedVersion)
{
    const std::optional<int> order = InstallerEngine::compareVersion(installedVersion, QStringLiteral("2026.9.6"));
    // Without a comparison result the answer is false. An equal version gives 0 and counts as
    // supported, so "2026.9.6" itself passes.
    return order && *order >= 0;
}

QString decisionUpdateDetail(const QString &installedVersion)
{
    // The installed text is shown as given, whatever the comparison makes of it; only the sentence
    // after it depends on the result.
    return QStringLiteral("Installed: ") + installedVersion
        + (decisionPluginsSupported(installedVersion) ? QStringLiteral(". This version supports Decision plugins.")
                                                      : QStringLiteral(". Version 2026.9.6 or newer is required."));
}

} // namespace ModelsScreenRules
