/*
 * Works out which scheduled job belongs to which card from a job listing. The claims step parses
 * the listing and collects, for each card, the jobs whose markers name it; the bindings step keeps
 * only the cards claimed by a single job. Doubtful cases are dropped along the way, so a card may
 * go unbound but is not bound to one of several candidates.
 */
#include "board/KanbanCronBinding.h"

#include "board/KanbanJobCommands.h"
#include "engine/InstallerEngine.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

namespace {

// The first of the keys whose value is a string (an empty one included), or none.
std::optional<QString> firstBindingString(const QJsonObject &job, std::initializer_list<const char *> keys)
{
    // Key order is priority. A value of another type is passed over, but an empty string ends the
    // search: an empty "id" hides a filled "jobId", and the job is then skipped.
    for (const char *key : keys) {
        const QJsonValue value = job.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

// The card id after the marker, taken whole; none when the text lacks the marker or nothing follows.
std::optional<QString> claimedBindingCard(const std::optional<QString> &text, const QString &marker)
{
    // Equal sizes mean the text is the marker alone, with no card id after it.
    if (!text || !text->startsWith(marker) || text->size() == marker.size())
        return std::nullopt;
    return text->mid(marker.size());
}

} // namespace

std::optional<QMap<QString, QSet<QString>>> kanbanCronInventoryClaims(const QString &output)
{
    const std::optional<QByteArray> data = InstallerEngine::firstJSONData(output);
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue jobs = document.object().value(QLatin1String("jobs"));
    if (!jobs.isArray())
        return std::nullopt;
    const QJsonArray list = jobs.toArray();
    for (const QJsonValue &job : list)
        if (!job.isObject())
            return std::nullopt; // one stray element makes the whole inventory unusable

    QMap<QString, QSet<QString>> claims;
    for (const QJsonValue &value : list) {
        const QJsonObject job = value.toObject();
        const std::optional<QString> jobID = firstBindingString(job, {"id", "jobId"});
        if (!jobID || jobID->isEmpty())
            continue;
        // A set merges two markers that name the same card into one entry. Markers naming cards
        // "a" and "b" leave two entries and no marker leaves none; in both cases the job claims
        // nothing.
        QSet<QString> cards;
        if (auto card = claimedBindingCard(firstBindingString(job, {"description"}), KanbanJobCommands::descriptionMarker))
            cards.insert(*card);
        if (auto card = claimedBindingCard(firstBindingString(job, {"declarationKey", "declaration_key"}),
                                           KanbanJobCommands::declarationKeyMarker))
            cards.insert(*card);
        if (cards.size() == 1)
            claims[*cards.begin()].insert(*jobID);
    }
    return claims;
}

QMap<QString, QString> kanbanCronInventoryBindings(const QString &output)
{
    const std::optional<QMap<QString, QSet<QString>>> claims = kanbanCronInventoryClaims(output);
    // An unusable listing gives the same empty map as one without claims; callers that must tell
    // them apart use the claims function.
    if (!claims)
        return {};
    QMap<QString, QString> bindings;
    for (auto it = claims->cbegin(); it != claims->cend(); ++it)
        if (it->size() == 1)
            bindings.insert(it.key(), *it->begin()); // never a guess between duplicates
    return bindings;
}
