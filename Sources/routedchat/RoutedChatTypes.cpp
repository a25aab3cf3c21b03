/*
 * Converts the routed-chat value types to and from JSON. Decoding goes through small field readers
 * that look up one key and return a typed value, return none, or throw RoutedPlatformError with
 * the key in its message. RoutedDecision is only read, with just its status required, while
 * RoutedSelection is written by encoded() and read back by decode(), so those two must agree on
 * key names and value types. Task names go through rawValue in both directions, which makes its
 * strings part of the stored format.
 */
#include "routedchat/RoutedChatTypes.h"

#include "routedchat/RoutedChatError.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonValue>

QString rawValue(RoutedTask task)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a task is added. The return after the switch gives a null string for a value
    // outside the enum.
    switch (task) {
    case RoutedTask::economical:
        return QStringLiteral("economical");
    case RoutedTask::reasoning:
        return QStringLiteral("reasoning");
    case RoutedTask::coding:
        return QStringLiteral("coding");
    case RoutedTask::unclear:
        return QStringLiteral("unclear");
    }
    return {};
}

std::optional<RoutedTask> routedTaskFromRawValue(const QString &raw)
{
    // Compares against rawValue, so each name is spelled in one place. A task left out of
    // allRoutedTasks() could still be written but would not be recognised when read back.
    for (RoutedTask task : allRoutedTasks()) {
        if (rawValue(task) == raw)
            return task;
    }
    return std::nullopt;
}

const QList<RoutedTask> &allRoutedTasks()
{
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers. A new enumerator has to be added here by hand.
    static const QList<RoutedTask> tasks = {RoutedTask::economical, RoutedTask::reasoning, RoutedTask::coding,
                                            RoutedTask::unclear};
    return tasks;
}

namespace {

[[noreturn]] void routedTypesMismatch(const QString &key, const char *expected)
{
    // Both values go into one arg call, so a key that itself contains "%2" is not expanded a
    // second time.
    throw RoutedPlatformError(QStringLiteral("The data couldn't be read because \"%1\" is not %2.")
                                  .arg(key, QLatin1String(expected)));
}

[[noreturn]] void routedTypesMissing(const QString &key)
{
    throw RoutedPlatformError(QStringLiteral("The data couldn't be read because \"%1\" is missing.").arg(key));
}

// Missing or null gives none; any other value must be of the right type.
std::optional<QString> routedTypesOptionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        routedTypesMismatch(key, "a text");
    return value.toString();
}

// An empty string passes; absence, null and other JSON types throw.
QString routedTypesRequiredText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        routedTypesMissing(key);
    if (!value.isString())
        routedTypesMismatch(key, "a text");
    return value.toString();
}

std::optional<RoutedTask> routedTypesOptionalTask(const QJsonObject &object, const QString &key)
{
    const std::optional<QString> text = routedTypesOptionalText(object, key);
    if (!text)
        return std::nullopt;
    // Absent and unknown are kept apart: a missing or null key has already returned none, while a
    // text such as "Coding" throws because the lookup is case-sensitive.
    const std::optional<RoutedTask> task = routedTaskFromRawValue(*text);
    if (!task)
        routedTypesMismatch(key, "one of economical, reasoning, coding, unclear");
    return task;
}

std::optional<QMap<QString, double>> routedTypesOptionalScores(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        routedTypesMismatch(key, "an object");
    QMap<QString, double> scores;
    const QJsonObject inner = value.toObject();
    for (auto it = inner.begin(); it != inner.end(); ++it) {
        // One bad entry rejects the whole map. With {"coding": "0.7"} under "probabilities", the
        // message names "probabilities.coding" as not a number. An empty object gives an empty
        // map, which is not the same as none.
        if (!it.value().isDouble())
            routedTypesMismatch(key + QLatin1Char('.') + it.key(), "a number");
        scores.insert(it.key(), it.value().toDouble());
    }
    return scores;
}

bool routedTypesRequiredBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        routedTypesMissing(key);
    // Numbers do not stand in for Booleans: 0 or 1 throws here.
    if (!value.isBool())
        routedTypesMismatch(key, "a Boolean");
    return value.toBool();
}

} // namespace

RoutedDecision RoutedDecision::decode(const QJsonObject &object)
{
    // The first bad field throws, so a caller does not get a half-filled decision. The status text
    // is taken as it comes; RoutedChatViewModel::isUsable() judges it later.
    RoutedDecision decision;
    decision.status = routedTypesRequiredText(object, QStringLiteral("status"));
    decision.route = routedTypesOptionalTask(object, QStringLiteral("route"));
    decision.probabilities = routedTypesOptionalScores(object, QStringLiteral("probabilities"));
    decision.routerModel = routedTypesOptionalText(object, QStringLiteral("routerModel"));
    decision.providerId = routedTypesOptionalText(object, QStringLiteral("providerId"));
    decision.rubricVersion = routedTypesOptionalText(object, QStringLiteral("rubricVersion"));
    decision.reason = routedTypesOptionalText(object, QStringLiteral("reason"));
    return decision;
}

QJsonObject RoutedSelection::encoded() const
{
    QJsonObject scores;
    for (auto it = probabilities.begin(); it != probabilities.end(); ++it)
        scores.insert(it.key(), it.value());
    QJsonObject object{
        {QStringLiteral("routerTask"), rawValue(routerTask)},
        {QStringLiteral("task"), rawValue(task)},
        {QStringLiteral("modelID"), modelID},
        {QStringLiteral("explanation"), explanation},
        {QStringLiteral("wasAmbiguous"), wasAmbiguous},
        {QStringLiteral("excerpted"), excerpted},
        {QStringLiteral("routerModel"), routerModel},
        {QStringLiteral("probabilities"), scores},
    };
    // Tests for presence, not for value, so a margin of 0.0 is still written and comes back as 0.0
    // instead of none.
    if (routeMargin)
        object.insert(QStringLiteral("routeMargin"), *routeMargin);
    return object;
}

RoutedSelection RoutedSelection::decode(const QJsonObject &object)
{
    RoutedSelection selection;
    // Makes the optional reader a required one. None can only mean absent or null here, since an
    // unknown name has already thrown.
    const auto requiredTask = [&](const QString &key) {
        const std::optional<RoutedTask> task = routedTypesOptionalTask(object, key);
        if (!task)
            routedTypesMissing(key);
        return *task;
    };
    selection.routerTask = requiredTask(QStringLiteral("routerTask"));
    selection.task = requiredTask(QStringLiteral("task"));
    selection.modelID = routedTypesRequiredText(object, QStringLiteral("modelID"));
    selection.explanation = routedTypesRequiredText(object, QStringLiteral("explanation"));
    const QJsonValue margin = object.value(QStringLiteral("routeMargin"));
    // Absent and null both leave the margin as none, which matches what encoded() writes. Whole
    // numbers such as 1 pass too, because isDouble() covers all JSON numbers.
    if (!margin.isUndefined() && !margin.isNull()) {
        if (!margin.isDouble())
            routedTypesMismatch(QStringLiteral("routeMargin"), "a number");
        selection.routeMargin = margin.toDouble();
    }
    selection.wasAmbiguous = routedTypesRequiredBool(object, QStringLiteral("wasAmbiguous"));
    selection.excerpted = routedTypesRequiredBool(object, QStringLiteral("excerpted"));
    selection.routerModel = routedTypesRequiredText(object, QStringLiteral("routerModel"));
    const auto scores = routedTypesOptionalScores(object, QStringLiteral("probabilities"));
    // Tests the optional and not its contents, so a selection stored with no scores at all still
    // decodes as long as the object is there.
    if (!scores)
        routedTypesMissing(QStringLiteral("probabilities"));
    selection.probabilities = *scores;
    return selection;
}
