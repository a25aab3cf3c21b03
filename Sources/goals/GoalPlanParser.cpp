/*
 * Turns the free text of a model's reply into a draft plan. The reply is cut to its outermost
 * braces and parsed as JSON, and only structural faults end in none. Past those gates each text
 * goes through one helper and each criteria list through another, so a member of the wrong type
 * comes out empty instead of stopping the parse. The session id, the objective and the clock come
 * from the caller and are not looked up in the reply.
 */
#include "goals/GoalPlanParser.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace {

QString trimmedPlanText(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

// An array of strings, trimmed and without blanks; a single string as a list of one; anything
// else (a number, an object, an array holding a non-string) as no criteria.
QStringList planCriteria(const QJsonObject &object)
{
    const QJsonValue value = object.value(QLatin1String("completionCriteria"));
    QStringList criteria;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            if (!element.isString())
                return {};
            QString entry = element.toString().trimmed();
            if (!entry.isEmpty())
                criteria.append(std::move(entry));
        }
    } else if (value.isString()) {
        QString entry = value.toString().trimmed();
        if (!entry.isEmpty())
            criteria.append(std::move(entry));
    }
    return criteria;
}

} // namespace

std::optional<GoalExecutionPlan> GoalPlanParser::parse(const QString &reply, const QString &sessionID,
                                                       const QString &objective, const GoalClock &clock)
{
    // Prose or code fences around the object fall away here. For the reply Here: {"steps":[]} ok,
    // first is 6 and last is 17, so 12 characters are parsed. A closing brace in prose after the
    // object widens the cut, and the parse then fails.
    const qsizetype first = reply.indexOf(u'{');
    const qsizetype last = reply.lastIndexOf(u'}');
    // A missing closing brace gives last as -1, so the second test covers that as well as a
    // closing brace that stands only before the opening one. The slice below relies on this range
    // being valid.
    if (first < 0 || last < first)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(QStringView(reply).sliced(first, last - first + 1).toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue stepsValue = object.value(QLatin1String("steps"));
    if (!stepsValue.isArray())
        return std::nullopt;
    const QJsonArray stepArray = stepsValue.toArray();
    // One step that is not an object rejects the whole plan, even when it stands beyond the cap,
    // because this check runs on the full array. An empty array passes and gives a plan without
    // steps.
    if (!std::all_of(stepArray.begin(), stepArray.end(), [](const QJsonValue &step) { return step.isObject(); }))
        return std::nullopt;

    // When there is no output object, the contract members are looked up at the top level, so a
    // flat reply still fills the contract.
    const QJsonValue outputValue = object.value(QLatin1String("output"));
    const QJsonObject contract = outputValue.isObject() ? outputValue.toObject() : object;

    GoalExecutionPlan plan;
    plan.sessionID = sessionID;
    plan.objective = objective.trimmed();
    plan.output = GoalOutputContract{
        .type = trimmedPlanText(contract, QLatin1String("type")),
        .format = trimmedPlanText(contract, QLatin1String("format")),
        .location = trimmedPlanText(contract, QLatin1String("location")),
        .launch = trimmedPlanText(contract, QLatin1String("launch")),
        .completionCriteria = planCriteria(contract),
    };
    const qsizetype count = std::min(stepArray.size(), maximumSteps);
    plan.steps.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        const QJsonObject step = stepArray.at(index).toObject();
        // The id comes from the position and not from the reply: index 0 becomes step-1, and a
        // full plan ends at step-8.
        plan.steps.append(GoalPlanStep{
            .id = QStringLiteral("step-%1").arg(index + 1),
            .title = trimmedPlanText(step, QLatin1String("title")),
            .outcome = trimmedPlanText(step, QLatin1String("outcome")),
            .completionCriteria = planCriteria(step),
        });
    }
    plan.createdAt = clock();
    plan.updatedAt = clock();
    plan.version = 1;
    return plan;
}
