#include "platform/RecordJoin.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace platform {
namespace {

const QLatin1String idKey("id");
const QLatin1String updatedAtKey("updatedAt");

QString idOf(const QJsonValue &element)
{
    return element.toObject().value(idKey).toString();
}

bool isListWithIDs(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return !idOf(element).isEmpty(); });
}

// The keys under which both copies of an element hold a list of elements with ids.
QStringList innerListKeys(const QJsonObject &stored, const QJsonObject &incoming)
{
    QStringList keys;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (isListWithIDs(it.value()) && isListWithIDs(incoming.value(it.key())))
            keys.append(it.key());
    }
    return keys;
}

// An element's own fields: without its inner lists and the time of its last change.
QJsonObject ownFields(QJsonObject element, const QStringList &innerKeys)
{
    for (const QString &key : innerKeys)
        element.remove(key);
    element.remove(updatedAtKey);
    return element;
}

// Puts `child`, an element of `parent`'s list under `key`, aside within a copy of its parent that
// holds only what is aside.
void putAside(QJsonArray &aside, const QJsonObject &parent, const QString &key, const QJsonObject &child)
{
    const QString parentID = idOf(parent);
    for (qsizetype i = 0; i < aside.size(); ++i) {
        if (idOf(aside.at(i)) != parentID)
            continue;
        QJsonObject carrier = aside.at(i).toObject();
        QJsonArray children = carrier.value(key).toArray();
        children.append(child);
        carrier.insert(key, children);
        aside.replace(i, carrier);
        return;
    }
    QJsonObject carrier = parent;
    for (const QString &inner : innerListKeys(parent, parent))
        carrier.insert(inner, QJsonArray());
    carrier.insert(key, QJsonArray{child});
    aside.append(carrier);
}

struct ElementJoin
{
    QJsonObject joined;
    std::optional<QJsonObject> aside;
};

RecordJoin::Result joinLists(const QJsonArray &stored, const QJsonArray &incoming);

ElementJoin joinElement(const QJsonObject &stored, const QJsonObject &incoming)
{
    const bool incomingNewer = incoming.value(updatedAtKey).toDouble() > stored.value(updatedAtKey).toDouble();
    const QJsonObject &newer = incomingNewer ? incoming : stored;
    const QJsonObject &older = incomingNewer ? stored : incoming;
    const QStringList keys = innerListKeys(stored, incoming);
    if (keys.isEmpty())
        return {newer, older};

    ElementJoin result{newer, std::nullopt};
    QJsonObject carrier = older;
    bool anythingAside = ownFields(newer, keys) != ownFields(older, keys);
    for (const QString &key : keys) {
        const RecordJoin::Result inner = joinLists(stored.value(key).toArray(), incoming.value(key).toArray());
        result.joined.insert(key, inner.joined);
        carrier.insert(key, inner.aside);
        anythingAside = anythingAside || !inner.aside.isEmpty();
    }
    if (anythingAside)
        result.aside = carrier;
    return result;
}

// An inner element that one side moved to another element (a card to another column) is in two
// elements once both are joined: it stays where it was changed last (where it is stored, when
// neither is later), and the other copy goes aside. Ids one side itself holds twice are left alone.
void keepMovedOnce(QList<QJsonObject> &joined, QJsonArray &aside, const QJsonArray &stored, const QJsonArray &incoming)
{
    QStringList keys;
    for (const QJsonObject &element : std::as_const(joined)) {
        for (const QString &key : innerListKeys(element, element)) {
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    for (const QString &key : std::as_const(keys)) {
        // Where each side holds each inner id; empty where it holds it more than once.
        const auto placesIn = [&key](const QJsonArray &list) {
            QHash<QString, QString> places;
            QSet<QString> twice;
            for (const QJsonValue &element : list) {
                for (const QJsonValue &child : element.toObject().value(key).toArray()) {
                    if (places.contains(idOf(child)))
                        twice.insert(idOf(child));
                    places.insert(idOf(child), idOf(element));
                }
            }
            for (const QString &id : std::as_const(twice))
                places.insert(id, QString());
            return places;
        };
        const QHash<QString, QString> storedPlaces = placesIn(stored);
        const QHash<QString, QString> incomingPlaces = placesIn(incoming);
        QHash<QString, QList<qsizetype>> holders; // inner id: the joined elements holding it
        for (qsizetype i = 0; i < joined.size(); ++i) {
            for (const QJsonValue &child : joined.at(i).value(key).toArray())
                holders[idOf(child)].append(i);
        }
        for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
            if (it->size() < 2 || storedPlaces.value(it.key()).isEmpty() || incomingPlaces.value(it.key()).isEmpty())
                continue;
            const auto childIn = [&](qsizetype element) {
                for (const QJsonValue &child : joined.at(element).value(key).toArray()) {
                    if (idOf(child) == it.key())
                        return child.toObject();
                }
                return QJsonObject();
            };
            qsizetype kept = -1;
            for (const qsizetype element : *it) {
                if (kept < 0) {
                    kept = element;
                    continue;
                }
                const double at = childIn(element).value(updatedAtKey).toDouble();
                const double keptAt = childIn(kept).value(updatedAtKey).toDouble();
                if (at > keptAt || (at == keptAt && idOf(joined.at(element)) == storedPlaces.value(it.key())))
                    kept = element;
            }
            for (const qsizetype element : *it) {
                if (element == kept)
                    continue;
                QJsonArray children = joined.at(element).value(key).toArray();
                for (qsizetype c = children.size() - 1; c >= 0; --c) {
                    if (idOf(children.at(c)) != it.key())
                        continue;
                    putAside(aside, joined.at(element), key, children.at(c).toObject());
                    children.removeAt(c);
                }
                joined[element].insert(key, children);
            }
        }
    }
}

RecordJoin::Result joinLists(const QJsonArray &stored, const QJsonArray &incoming)
{
    QList<QJsonObject> elements;
    elements.reserve(stored.size());
    QHash<QString, qsizetype> positions;
    for (const QJsonValue &element : stored) {
        positions.insert(idOf(element), elements.size());
        elements.append(element.toObject());
    }
    // What only the incoming side holds goes, in its order, after the element it follows there that
    // both hold (and after what only the stored side added behind that one), or first when none: a
    // card made at the top of a column stays near the top, messages follow the one they answered.
    QHash<QString, QList<QJsonObject>> insertedAfter;
    QSet<QString> inserted;
    QString anchor;
    RecordJoin::Result result;
    for (const QJsonValue &value : incoming) {
        const QJsonObject element = value.toObject();
        const QString id = idOf(element);
        const auto position = positions.constFind(id);
        if (position == positions.cend()) {
            // An id the incoming side holds twice is kept where it first came.
            if (!inserted.contains(id)) {
                inserted.insert(id);
                insertedAfter[anchor].append(element);
            } else {
                result.aside.append(element);
            }
            continue;
        }
        anchor = id;
        const QJsonObject &kept = elements.at(*position);
        if (kept == element)
            continue;
        ElementJoin joined = joinElement(kept, element);
        elements[*position] = std::move(joined.joined);
        if (joined.aside)
            result.aside.append(*joined.aside);
    }
    QSet<QString> incomingIDs;
    for (const QJsonValue &element : incoming)
        incomingIDs.insert(idOf(element));
    QList<QJsonObject> ordered;
    ordered.reserve(elements.size() + inserted.size());
    QList<QJsonObject> pending = insertedAfter.value(QString());
    for (const QJsonObject &element : std::as_const(elements)) {
        const QString id = idOf(element);
        if (incomingIDs.contains(id)) {
            ordered.append(std::exchange(pending, insertedAfter.value(id)));
        }
        ordered.append(element);
    }
    ordered.append(pending);
    keepMovedOnce(ordered, result.aside, stored, incoming);
    for (QJsonObject &element : ordered)
        result.joined.append(std::move(element));
    result.changed = result.joined != stored;
    return result;
}

} // namespace

RecordJoin::Result RecordJoin::joinByID(const QJsonArray &stored, const QJsonArray &incoming)
{
    return joinLists(stored, incoming);
}

} // namespace platform
