#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QLatin1StringView>
#include <QtCore/QStringList>

#include <algorithm>

// The tests the update-result rules apply to one member of a JSON object of OpenClaw's update
// envelope. A missing member, a null and a value of the wrong type never raise anything: they make
// the test false (or true, for the "absent" tests), as each rule says.
namespace UpdateEnvelopeFacts {

// The phases an update's finalisation may report.
inline const QStringList &finalisationPhases()
{
    static const QStringList phases{QStringLiteral("preflight"),      QStringLiteral("targetConfigValidation"),
                                    QStringLiteral("configSnapshot"), QStringLiteral("doctor"),
                                    QStringLiteral("plugins"),        QStringLiteral("targetConfigConvergence"),
                                    QStringLiteral("completionCache")};
    return phases;
}

inline QLatin1StringView consentCode()
{
    return QLatin1StringView("PLUGIN_CAPABILITY_CONSENT_REQUIRED");
}

inline bool isString(const QJsonObject &object, QLatin1StringView key)
{
    return object.value(key).isString();
}
inline bool isObject(const QJsonObject &object, QLatin1StringView key)
{
    return object.value(key).isObject();
}
inline bool isArray(const QJsonObject &object, QLatin1StringView key)
{
    return object.value(key).isArray();
}

// The member is the string `expected` (exact, case-sensitive).
inline bool stringIs(const QJsonObject &object, QLatin1StringView key, QLatin1StringView expected)
{
    const QJsonValue value = object.value(key);
    return value.isString() && value.toString() == expected;
}

inline bool stringIsOneOf(const QJsonObject &object, QLatin1StringView key, const QStringList &allowed)
{
    const QJsonValue value = object.value(key);
    return value.isString() && allowed.contains(value.toString());
}

inline bool isBoolean(const QJsonObject &object, QLatin1StringView key, bool expected)
{
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool() == expected;
}

inline bool isZero(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() && value.toDouble() == 0;
}

// Missing, or an array without elements; null and every other value fail.
inline bool emptyOrAbsent(const QJsonValue &value)
{
    return value.isUndefined() || (value.isArray() && value.toArray().isEmpty());
}
inline bool emptyOrAbsent(const QJsonObject &object, QLatin1StringView key)
{
    return emptyOrAbsent(object.value(key));
}

inline bool absentOrNull(const QJsonObject &object, QLatin1StringView key)
{
    return !object.contains(key) || object.value(key).isNull();
}

inline bool notTrue(const QJsonObject &object, QLatin1StringView key)
{
    return !isBoolean(object, key, true);
}

// An array every element of which is an object (an empty array counts).
inline bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return element.isObject(); });
}

inline bool isNonEmptyArrayOfObjects(const QJsonValue &value)
{
    return isArrayOfObjects(value) && !value.toArray().isEmpty();
}

inline bool isNonEmptyArrayOfStrings(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    return value.isArray() && !array.isEmpty()
        && std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return element.isString(); });
}

inline QJsonObject object(const QJsonObject &parent, QLatin1StringView key)
{
    return parent.value(key).toObject();
}
inline bool isNonEmptyObject(const QJsonObject &parent, QLatin1StringView key)
{
    return isObject(parent, key) && !object(parent, key).isEmpty();
}

// "sync" is an object whose "errors" and "warnings" are empty or absent.
inline bool hasCleanSync(const QJsonObject &plugins)
{
    const QJsonObject sync = object(plugins, QLatin1StringView("sync"));
    return isObject(plugins, QLatin1StringView("sync")) && emptyOrAbsent(sync, QLatin1StringView("errors"))
        && emptyOrAbsent(sync, QLatin1StringView("warnings"));
}

} // namespace UpdateEnvelopeFacts
