/*
 * Turns the JSON of the skill list and the skill search into records, and the records back into
 * JSON. A decode parses the bytes, then reads keys through StrictObject, which checks types and
 * tells optional keys from required ones. One fault text is shared by reference among the objects
 * of a decode: empty means good so far, and once it is set further reads give nothing. The result
 * is therefore either a whole response or the first fault, never a partly filled response.
 */
#include "agents/OpenClawSkill.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

// Decoding the two outputs strictly, and encoding the records with the same keys.

namespace {


// Reads the keys of one JSON object by the strict rules; the first fault is kept and every later
// read gives nothing.
class StrictObject
{
public:
    // The fault text is the caller's and must outlive this object. A value that is not an object
    // records a fault and leaves m_object empty.
    StrictObject(const QJsonValue &value, QString path, QString &fault) : m_path(std::move(path)), m_fault(fault)
    {
        // Uses m_path because the parameter has already been moved from.
        if (!value.isObject())
            failAt(m_path, "an object");
        m_object = value.toObject();
    }

    // No value comes back for a missing or null key, a wrong type or an earlier fault. Callers
    // that must tell these apart look at the fault text.
    std::optional<QString> string(const char *key, bool required = false)
    {
        const QJsonValue value = present(key, required);
        if (value.isUndefined())
            return std::nullopt;
        // failAt returns nothing, so the comma expression records the fault and then yields the
        // empty optional in one statement.
        if (!value.isString())
            return failAt(keyPath(key), "a string"), std::nullopt;
        return value.toString();
    }
    std::optional<bool> boolean(const char *key)
    {
        const QJsonValue value = present(key, false);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isBool())
            return failAt(keyPath(key), "a boolean"), std::nullopt;
        return value.toBool();
    }
    std::optional<QStringList> strings(const char *key)
    {
        const QJsonValue value = present(key, false);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isArray())
            return failAt(keyPath(key), "an array"), std::nullopt;
        QStringList list;
        const QJsonArray array = value.toArray();
        for (qsizetype index = 0; index < array.size(); ++index) {
            // One bad element rejects the whole list and is named by its index: for ["git", 5]
            // under the first skill's missing.bins, the path is skills[0].missing.bins[1].
            if (!array.at(index).isString())
                return failAt(keyPath(key) + QStringLiteral("[%1]").arg(index), "a string"), std::nullopt;
            list << array.at(index).toString();
        }
        return list;
    }
    // The elements of a required or optional array of objects.
    std::optional<QJsonArray> array(const char *key, bool required)
    {
        const QJsonValue value = present(key, required);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isArray())
            return failAt(keyPath(key), "an array"), std::nullopt;
        return value.toArray();
    }
    // Hands over the raw value with no type check, for a nested StrictObject to judge.
    QJsonValue value(const char *key) { return present(key, false); }
    // The top-level object has an empty path, so its keys stand alone: "skills" there, but
    // "skills[2].name" inside the third skill.
    QString keyPath(const char *key) const
    {
        return m_path.isEmpty() ? QString::fromLatin1(key) : m_path + QLatin1Char('.') + QLatin1String(key);
    }
    bool failed() const { return !m_fault.isEmpty(); }

private:
    // The key's value; undefined when it is missing or null (a fault when it is required).
    QJsonValue present(const char *key, bool required)
    {
        // After a fault even a required key reads as undefined without a new message, so the first
        // fault is the one reported.
        if (failed())
            return QJsonValue::Undefined;
        const QJsonValue value = m_object.value(QLatin1String(key));
        // Null counts as missing: harmless for an optional key, a fault for a required one.
        if (value.isUndefined() || value.isNull()) {
            if (required)
                m_fault = QStringLiteral("The data couldn't be read because the key \"%1\" is missing.").arg(keyPath(key));
            return QJsonValue::Undefined;
        }
        return value;
    }
    // Keeps an earlier fault. An empty path means the top-level value, which the message calls
    // "the response".
    void failAt(const QString &path, const char *expected)
    {
        if (!failed())
            m_fault = QStringLiteral("The data couldn't be read because \"%1\" is not %2.")
                          .arg(path.isEmpty() ? QStringLiteral("the response") : path, QLatin1String(expected));
    }

    QJsonObject m_object;
    QString m_path;
    // A reference, so a fault found in a nested object also stops the reads of the object around
    // it.
    QString &m_fault;
};

// An absent or null "missing" gives no value, while an empty object gives a record with no lists
// set. toJson keeps that difference by leaving the key out or writing an empty object.
std::optional<SkillMissingRequirements> decodeMissing(StrictObject &skill, QString &fault)
{
    const QJsonValue value = skill.value("missing");
    if (value.isUndefined())
        return std::nullopt;
    StrictObject missing(value, skill.keyPath("missing"), fault);
    SkillMissingRequirements requirements;
    requirements.bins = missing.strings("bins");
    requirements.anyBins = missing.strings("anyBins");
    requirements.env = missing.strings("env");
    requirements.config = missing.strings("config");
    requirements.os = missing.strings("os");
    return requirements;
}

// After a fault this returns a partly filled skill, so callers must check the fault text before
// using it.
OpenClawSkill decodeSkill(const QJsonValue &value, const QString &path, QString &fault)
{
    StrictObject object(value, path, fault);
    OpenClawSkill skill;
    // The fallback to an empty name goes with a fault, since the key is required. A name that is
    // an empty string in the JSON is accepted.
    skill.name = object.string("name", true).value_or(QString());
    skill.description = object.string("description");
    skill.emoji = object.string("emoji");
    skill.eligible = object.boolean("eligible");
    skill.disabled = object.boolean("disabled");
    skill.modelVisible = object.boolean("modelVisible");
    skill.userInvocable = object.boolean("userInvocable");
    skill.commandVisible = object.boolean("commandVisible");
    skill.source = object.string("source");
    skill.bundled = object.boolean("bundled");
    skill.homepage = object.string("homepage");
    skill.missing = decodeMissing(object, fault);
    return skill;
}

// The document's top-level value, or the parser's reason.
std::optional<QJsonValue> parsed(const QByteArray &json, QString &fault)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        fault = QStringLiteral("The data couldn't be read because it isn't valid JSON: ") + error.errorString() + QLatin1Char('.');
        return std::nullopt;
    }
    // An array is valid JSON and passes here; the StrictObject made from it then reports that the
    // response is not an object.
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

// Writes the key only for a present value.
template <typename Value>
void putPresent(QJsonObject &object, const char *key, const std::optional<Value> &value)
{
    if (!value)
        return;
    // A string list has to be turned into a JSON array first. The choice is made at compile time,
    // so the plain insert is not compiled for lists. An empty list is still a present value and is
    // written as [].
    if constexpr (std::is_same_v<Value, QStringList>)
        object.insert(QLatin1String(key), QJsonArray::fromStringList(*value));
    else
        object.insert(QLatin1String(key), *value);
}

} // namespace

SkillDecoding<OpenClawSkillsListResponse> OpenClawSkillsListResponse::decode(const QByteArray &json)
{
    QString fault;
    const std::optional<QJsonValue> top = parsed(json, fault);
    if (!top)
        return fault;
    // The empty path marks the top level, so faults name its keys without a prefix.
    StrictObject object(*top, QString(), fault);
    OpenClawSkillsListResponse response;
    response.workspaceDir = object.string("workspaceDir");
    response.managedSkillsDir = object.string("managedSkillsDir");
    if (const std::optional<QJsonArray> skills = object.array("skills", true)) {
        response.skills.reserve(skills->size());
        // Stops at the first fault, as decoding the remaining skills would only add empty records.
        for (qsizetype index = 0; index < skills->size() && fault.isEmpty(); ++index)
            response.skills.append(decodeSkill(skills->at(index), QStringLiteral("skills[%1]").arg(index), fault));
    }
    // Catches faults from the two folder keys as well as from the skills, and drops what was read
    // so far.
    if (!fault.isEmpty())
        return fault;
    return response;
}

// Works like the list decoding, with "results" as the required array. The slug is the one key a
// hit must have.
SkillDecoding<OpenClawSkillsSearchResponse> OpenClawSkillsSearchResponse::decode(const QByteArray &json)
{
    QString fault;
    const std::optional<QJsonValue> top = parsed(json, fault);
    if (!top)
        return fault;
    StrictObject object(*top, QString(), fault);
    OpenClawSkillsSearchResponse response;
    if (const std::optional<QJsonArray> results = object.array("results", true)) {
        for (qsizetype index = 0; index < results->size() && fault.isEmpty(); ++index) {
            StrictObject hit(results->at(index), QStringLiteral("results[%1]").arg(index), fault);
            OpenClawHubSkill skill;
            skill.slug = hit.string("slug", true).value_or(QString());
            skill.displayName = hit.string("displayName");
            skill.summary = hit.string("summary");
            skill.version = hit.string("version");
            skill.ownerHandle = hit.string("ownerHandle");
            // Appended even when this hit has just failed; the check after the loop then discards
            // the response.
            response.results.append(skill);
        }
    }
    if (!fault.isEmpty())
        return fault;
    return response;
}

// Lists that were absent stay absent, so decoding this object again gives the same record.
QJsonObject SkillMissingRequirements::toJson() const
{
    QJsonObject object;
    putPresent(object, "bins", bins);
    putPresent(object, "anyBins", anyBins);
    putPresent(object, "env", env);
    putPresent(object, "config", config);
    putPresent(object, "os", os);
    return object;
}

// The name is written without a test because decoding requires it; the optional keys appear only
// when they hold a value.
QJsonObject OpenClawSkill::toJson() const
{
    QJsonObject object{{QStringLiteral("name"), name}};
    putPresent(object, "description", description);
    putPresent(object, "emoji", emoji);
    putPresent(object, "eligible", eligible);
    putPresent(object, "disabled", disabled);
    putPresent(object, "modelVisible", modelVisible);
    putPresent(object, "userInvocable", userInvocable);
    putPresent(object, "commandVisible", commandVisible);
    putPresent(object, "source", source);
    putPresent(object, "bundled", bundled);
    putPresent(object, "homepage", homepage);
    if (missing)
        object.insert(QStringLiteral("missing"), missing->toJson());
    return object;
}

QJsonObject OpenClawHubSkill::toJson() const
{
    QJsonObject object{{QStringLiteral("slug"), slug}};
    putPresent(object, "displayName", displayName);
    putPresent(object, "summary", summary);
    putPresent(object, "version", version);
    putPresent(object, "ownerHandle", ownerHandle);
    return object;
}

// The "skills" key is written even for an empty list, since decode treats its absence as a fault.
QJsonObject OpenClawSkillsListResponse::toJson() const
{
    QJsonArray list;
    for (const OpenClawSkill &skill : skills)
        list.append(skill.toJson());
    QJsonObject object{{QStringLiteral("skills"), list}};
    putPresent(object, "workspaceDir", workspaceDir);
    putPresent(object, "managedSkillsDir", managedSkillsDir);
    return object;
}

// As with the skills list, no hits still give an empty "results" array, which decode accepts.
QJsonObject OpenClawSkillsSearchResponse::toJson() const
{
    QJsonArray list;
    for (const OpenClawHubSkill &hit : results)
        list.append(hit.toJson());
    return QJsonObject{{QStringLiteral("results"), list}};
}
