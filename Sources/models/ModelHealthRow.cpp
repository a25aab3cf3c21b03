/*
 * Turns the configured, selected, loaded and downloaded models into four display rows with a
 * status text and a health flag each. The comparisons are worked out first as plain values, and
 * the rows are then assembled from them in a fixed order. Nothing is stored, so the result depends
 * on the arguments alone.
 */
#include "models/ModelHealthRow.h"

#include "models/ModelIdentifier.h"

QList<ModelHealthRow> ModelHealthRow::rows(const QString &currentModel, const QString &selected, const QString &active,
                                           const QStringList &downloadedModels, bool cloudLikeInferenceMode)
{
    const bool currentIsLocal = currentModel.startsWith(QLatin1String("lmstudio/"));
    // The 9 is the length of "lmstudio/" and must change with that prefix: "lmstudio/qwen/a"
    // leaves "qwen/a".
    const QString configuredLocal = currentIsLocal ? currentModel.mid(9) : QString();
    const bool downloaded = !selected.isEmpty() && downloadedModels.contains(selected);
    // LM Studio may report the loaded model without its publisher: a suffix match counts.
    const bool loadedAsSelected = !active.isEmpty() && ModelIdentifier::localModelMatch(active, {selected}) == selected;

    QString loadedStatus = QStringLiteral("Not loaded");
    if (!active.isEmpty())
        loadedStatus = loadedAsSelected ? QStringLiteral("Loaded") : QStringLiteral("Different");
    QString matchStatus = QStringLiteral("Cloud/OAuth");
    // Without a configured local key there is nothing to compare, so the last row keeps this
    // neutral status and counts as healthy.
    if (!configuredLocal.isEmpty())
        matchStatus = configuredLocal == selected ? QStringLiteral("Matches") : QStringLiteral("Different");

    // Status and flag are decided separately: when another model is loaded the second row reads
    // "Different" but is still healthy, because its flag asks only whether something is loaded.
    return {
        {QStringLiteral("Downloaded"), selected.isEmpty() ? QStringLiteral("No local model selected") : selected,
         downloaded ? QStringLiteral("OK") : QStringLiteral("Missing"), QStringLiteral("internaldrive.fill"), downloaded},
        {QStringLiteral("Loaded in LM Studio"), active.isEmpty() ? QStringLiteral("No model currently loaded") : active,
         loadedStatus, QStringLiteral("memorychip"), !active.isEmpty()},
        {QStringLiteral("OpenClaw config"), currentModel.isEmpty() ? QStringLiteral("No model configured") : currentModel,
         currentIsLocal || cloudLikeInferenceMode ? QStringLiteral("Configured") : QStringLiteral("Check"),
         QStringLiteral("gearshape.fill"), !currentModel.isEmpty()},
        {QStringLiteral("Selected local matches config"),
         configuredLocal.isEmpty() ? QStringLiteral("Current model is not local") : configuredLocal, matchStatus,
         QStringLiteral("checkmark.seal.fill"), configuredLocal.isEmpty() || configuredLocal == selected},
    };
}
