// The JSON form of the goal records, shared by the plan store and the progress block: exactly the
// listed keys, required ones with their JSON type, enumeration texts from their tables, absent
// optionals left out on writing and missing or null ones read as absent. Anything else makes the
// record unreadable; unknown keys are ignored.
#include "goals/GoalExecutionPlan.h"

#include "platform/RecordCoding.h"

#include <QtCore/QJsonArray>

#include <array>
#include <utility>

using platform::RecordCoding;
using platform::ReferenceDate;

namespace {

// Pairs each enumerator with its stored text. One table serves both directions, so writing and
// reading cannot disagree. The size is part of the type: raising it without adding a row leaves a
// zero-filled entry, the first enumerator with no text.
template <typename Enum, std::size_t N>
using GoalRawTable = std::array<std::pair<Enum, QLatin1String>, N>;

// Changing a text here makes the records already stored with the old one unreadable.
constexpr GoalRawTable<GoalPlanStepStatus, 4> goalStepStatusTexts{{
    {GoalPlanStepStatus::pending, QLatin1String("pending")},
    {GoalPlanStepStatus::inProgress, QLatin1String("in_progress")},
    {GoalPlanStepStatus::complete, QLatin1String("complete")},
    {GoalPlanStepStatus::blocked, QLatin1String("blocked")},
}};
constexpr GoalRawTable<GoalLifecycleStatus, 6> goalLifecycleTexts{{
    {GoalLifecycleStatus::active, QLatin1String("active")},
    {GoalLifecycleStatus::paused, QLatin1String("paused")},
    {GoalLifecycleStatus::blocked, QLatin1String("blocked")},
    {GoalLifecycleStatus::complete, QLatin1String("complete")},
    {GoalLifecycleStatus::usageLimited, QLatin1String("usage_limited")},
    {GoalLifecycleStatus::budgetLimited, QLatin1String("budget_limited")},
}};
constexpr GoalRawTable<GoalStepProgressStatus, 3> goalProgressTexts{{
    {GoalStepProgressStatus::working, QLatin1String("working")},
    {GoalStepProgressStatus::complete, QLatin1String("complete")},
    {GoalStepProgressStatus::blocked, QLatin1String("blocked")},
}};

// An enumerator without a row gives an empty text. The tables hold no such text, so the record
// written with it would be refused on reading.
template <typename Enum, std::size_t N>
QString goalRawText(const GoalRawTable<Enum, N> &table, Enum value)
{
    for (const auto &[entry, text] : table)
        if (entry == value)
            return text;
    return {};
}

// The comparison is exact and case-sensitive: "in_progress" is found, "In_Progress" is not.
template <typename Enum, std::size_t N>
std::optional<Enum> goalFromRawText(const GoalRawTable<Enum, N> &table, const QString &raw)
{
    for (const auto &[entry, text] : table)
        if (raw == text)
            return entry;
    return std::nullopt;
}

// Reads one record's keys; the first key that is missing or mistyped marks the whole record
// unreadable, and later reads give defaults that are then thrown away.
class GoalStrictReader
{
public:
    // A value that is not an object starts out unreadable with an empty m_object, so the reads
    // that follow find no keys and need no check of their own.
    explicit GoalStrictReader(const QJsonValue &value)
        : m_object(value.toObject())
        , m_readable(value.isObject())
    {
    }

    // Ask only after the last read: each read can clear the flag, and nothing sets it again.
    bool readable() const { return m_readable; }

    QString text(QLatin1String key) { return required(RecordCoding::string(m_object, key)); }
    QStringList texts(QLatin1String key)
    {
        // A missing key gives an undefined value, which is no array and fails here as well. An
        // empty array is valid.
        const QJsonValue value = m_object.value(key);
        if (!value.isArray())
            return fail<QStringList>();
        QStringList texts;
        const QJsonArray array = value.toArray();
        texts.reserve(array.size());
        for (const QJsonValue &element : array) {
            // One wrong element refuses the whole list: ["a", 1] is not shortened to "a".
            if (!element.isString())
                return fail<QStringList>();
            texts.append(element.toString());
        }
        return texts;
    }
    qint64 integer(QLatin1String key) { return required(RecordCoding::integer(m_object, key)); }
    ReferenceDate date(QLatin1String key) { return required(RecordCoding::date(m_object, key)); }
    // Hands out a nested value and checks only that the key exists; its type is left to the
    // caller. A null passes here and is refused by GoalOutputContract::fromJson() or by the array
    // check for the steps.
    QJsonValue value(QLatin1String key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            m_readable = false;
        return value;
    }
    template <typename Enum, std::size_t N>
    Enum enumeration(QLatin1String key, const GoalRawTable<Enum, N> &table)
    {
        // A missing key and a text outside the table both end as an empty optional and fail in the
        // same way.
        const std::optional<QString> raw = RecordCoding::string(m_object, key);
        return required(raw ? goalFromRawText(table, *raw) : std::nullopt);
    }

    std::optional<QString> optionalText(QLatin1String key)
    {
        // Absence is tested before reading, so an empty result from the read below can only mean a
        // value of the wrong form. A null gives no text and keeps the record readable; a number
        // there makes it unreadable.
        if (isAbsent(key))
            return std::nullopt;
        return present(RecordCoding::string(m_object, key));
    }
    std::optional<ReferenceDate> optionalDate(QLatin1String key)
    {
        if (isAbsent(key))
            return std::nullopt;
        return present(RecordCoding::date(m_object, key));
    }
    std::optional<QUuid> optionalUuid(QLatin1String key)
    {
        if (isAbsent(key))
            return std::nullopt;
        return present(RecordCoding::uuid(m_object, key));
    }

private:
    bool isAbsent(QLatin1String key) const
    {
        // QJsonObject::value() gives undefined for a missing key, which is not the same as a
        // stored null, so both are tested.
        const QJsonValue value = m_object.value(key);
        return value.isUndefined() || value.isNull();
    }
    // Notes the failure and still returns a value, which lets a whole record be read in one
    // initializer without a check after each key.
    template <typename T>
    T fail()
    {
        m_readable = false;
        return T{};
    }
    template <typename T>
    T required(std::optional<T> value)
    {
        return value ? std::move(*value) : fail<T>();
    }
    // A present optional of the wrong type is as unreadable as a mistyped required key.
    template <typename T>
    std::optional<T> present(std::optional<T> value)
    {
        if (!value)
            m_readable = false;
        return value;
    }

    // Held by value, so the reader does not depend on the lifetime of the QJsonValue it was made
    // from.
    QJsonObject m_object;
    bool m_readable;
};

namespace goalKeys {
// toJson() and fromJson() share these constants, so their spellings cannot drift apart. Changing
// the text of a required key makes stored records unreadable; changing that of an optional one
// makes its stored value go unnoticed.
constexpr QLatin1String sessionID("sessionID");
constexpr QLatin1String nativeGoalID("nativeGoalID");
constexpr QLatin1String nativeAgentID("nativeAgentID");
constexpr QLatin1String nativeStatePath("nativeStatePath");
constexpr QLatin1String nativeWorkspacePath("nativeWorkspacePath");
constexpr QLatin1String objective("objective");
constexpr QLatin1String output("output");
constexpr QLatin1String steps("steps");
constexpr QLatin1String approvedAt("approvedAt");
constexpr QLatin1String createdAt("createdAt");
constexpr QLatin1String updatedAt("updatedAt");
constexpr QLatin1String version("version");
constexpr QLatin1String lastCheckpointMessageID("lastCheckpointMessageID");
constexpr QLatin1String type("type");
constexpr QLatin1String format("format");
constexpr QLatin1String location("location");
constexpr QLatin1String launch("launch");
// Used by both the output contract and the step, as status, summary and evidence are by the step
// and the progress report. A changed text therefore changes more than one record form.
constexpr QLatin1String completionCriteria("completionCriteria");
constexpr QLatin1String id("id");
constexpr QLatin1String title("title");
constexpr QLatin1String outcome("outcome");
constexpr QLatin1String status("status");
constexpr QLatin1String summary("summary");
constexpr QLatin1String evidence("evidence");
constexpr QLatin1String attempts("attempts");
constexpr QLatin1String noProgressTurns("noProgressTurns");
constexpr QLatin1String lastBlockerKey("lastBlockerKey");
constexpr QLatin1String blockerKey("blockerKey");
} // namespace goalKeys

} // namespace

// The argument's type selects the table, so the three overloads can share one name.
QString goalRawValue(GoalPlanStepStatus status) { return goalRawText(goalStepStatusTexts, status); }
QString goalRawValue(GoalLifecycleStatus status) { return goalRawText(goalLifecycleTexts, status); }
QString goalRawValue(GoalStepProgressStatus status) { return goalRawText(goalProgressTexts, status); }

// The three readers need separate names, because their argument is plain text and "complete" and
// "blocked" occur in all three tables.
std::optional<GoalPlanStepStatus> goalPlanStepStatus(const QString &raw) { return goalFromRawText(goalStepStatusTexts, raw); }
std::optional<GoalLifecycleStatus> goalLifecycleStatus(const QString &raw) { return goalFromRawText(goalLifecycleTexts, raw); }
std::optional<GoalStepProgressStatus> goalStepProgressStatus(const QString &raw)
{
    return goalFromRawText(goalProgressTexts, raw);
}

QJsonObject GoalOutputContract::toJson() const
{
    // Empty fields are written too, since fromJson() requires all five keys.
    return {
        {goalKeys::type, type},
        {goalKeys::format, format},
        {goalKeys::location, location},
        {goalKeys::launch, launch},
        {goalKeys::completionCriteria, QJsonArray::fromStringList(completionCriteria)},
    };
}

std::optional<GoalOutputContract> GoalOutputContract::fromJson(const QJsonValue &value)
{
    GoalStrictReader reader(value);
    // Braced initializers are evaluated in the order written, so all reads are done before
    // readable() is asked below.
    GoalOutputContract contract{
        .type = reader.text(goalKeys::type),
        .format = reader.text(goalKeys::format),
        .location = reader.text(goalKeys::location),
        .launch = reader.text(goalKeys::launch),
        .completionCriteria = reader.texts(goalKeys::completionCriteria),
    };
    return reader.readable() ? std::optional(std::move(contract)) : std::nullopt;
}

QJsonObject GoalPlanStep::toJson() const
{
    QJsonObject object{
        {goalKeys::id, id},
        {goalKeys::title, title},
        {goalKeys::outcome, outcome},
        {goalKeys::completionCriteria, QJsonArray::fromStringList(completionCriteria)},
        {goalKeys::status, goalRawValue(status)},
        {goalKeys::summary, summary},
        {goalKeys::evidence, QJsonArray::fromStringList(evidence)},
        {goalKeys::attempts, attempts},
        {goalKeys::noProgressTurns, noProgressTurns},
    };
    RecordCoding::insertOptional(object, goalKeys::lastBlockerKey, lastBlockerKey);
    return object;
}

std::optional<GoalPlanStep> GoalPlanStep::fromJson(const QJsonValue &value)
{
    GoalStrictReader reader(value);
    GoalPlanStep step{
        .id = reader.text(goalKeys::id),
        .title = reader.text(goalKeys::title),
        .outcome = reader.text(goalKeys::outcome),
        .completionCriteria = reader.texts(goalKeys::completionCriteria),
        .status = reader.enumeration(goalKeys::status, goalStepStatusTexts),
        .summary = reader.text(goalKeys::summary),
        .evidence = reader.texts(goalKeys::evidence),
        .attempts = reader.integer(goalKeys::attempts),
        .noProgressTurns = reader.integer(goalKeys::noProgressTurns),
        .lastBlockerKey = reader.optionalText(goalKeys::lastBlockerKey),
    };
    // A failed status read leaves pending, the first enumerator, in the step. Without this check a
    // step with an unknown status would pass as one not yet begun.
    return reader.readable() ? std::optional(std::move(step)) : std::nullopt;
}

QJsonObject GoalStepProgressReport::toJson() const
{
    QJsonObject object{
        {goalKeys::status, goalRawValue(status)},
        {goalKeys::summary, summary},
        {goalKeys::evidence, QJsonArray::fromStringList(evidence)},
    };
    RecordCoding::insertOptional(object, goalKeys::blockerKey, blockerKey);
    return object;
}

// The status must come from the progress table: "working" is accepted, while "in_progress", a step
// status, makes the report unreadable.
std::optional<GoalStepProgressReport> GoalStepProgressReport::fromJson(const QJsonValue &value)
{
    GoalStrictReader reader(value);
    GoalStepProgressReport report{
        .status = reader.enumeration(goalKeys::status, goalProgressTexts),
        .summary = reader.text(goalKeys::summary),
        .evidence = reader.texts(goalKeys::evidence),
        .blockerKey = reader.optionalText(goalKeys::blockerKey),
    };
    return reader.readable() ? std::optional(std::move(report)) : std::nullopt;
}

QJsonObject GoalExecutionPlan::toJson() const
{
    QJsonArray stepArray;
    // The array keeps the order of the steps, which currentStepIndex() relies on when it looks for
    // the first one of a status.
    for (const GoalPlanStep &step : steps)
        stepArray.append(step.toJson());
    QJsonObject object{
        {goalKeys::sessionID, sessionID},
        {goalKeys::objective, objective},
        {goalKeys::output, output.toJson()},
        {goalKeys::steps, stepArray},
        {goalKeys::createdAt, createdAt.seconds},
        {goalKeys::updatedAt, updatedAt.seconds},
        {goalKeys::version, version},
    };
    RecordCoding::insertOptional(object, goalKeys::nativeGoalID, nativeGoalID);
    RecordCoding::insertOptional(object, goalKeys::nativeAgentID, nativeAgentID);
    RecordCoding::insertOptional(object, goalKeys::nativeStatePath, nativeStatePath);
    RecordCoding::insertOptional(object, goalKeys::nativeWorkspacePath, nativeWorkspacePath);
    // Dates are stored as their bare seconds, the same form as createdAt and updatedAt above.
    if (approvedAt)
        object.insert(goalKeys::approvedAt, approvedAt->seconds);
    // The id goes through uuidText(), the counterpart of the RecordCoding::uuid() call in
    // optionalUuid().
    if (lastCheckpointMessageID)
        object.insert(goalKeys::lastCheckpointMessageID, RecordCoding::uuidText(*lastCheckpointMessageID));
    return object;
}

// Reads the plan's own keys first, then the contract and the steps, each with a strict reader of
// its own. One unreadable step refuses the whole plan, so a stored plan of five steps never comes
// back with four.
std::optional<GoalExecutionPlan> GoalExecutionPlan::fromJson(const QJsonValue &value)
{
    GoalStrictReader reader(value);
    // The contract and the steps are not named here and start with their defaults; they are filled
    // in further down, once they have proved readable.
    GoalExecutionPlan plan{
        .sessionID = reader.text(goalKeys::sessionID),
        .nativeGoalID = reader.optionalText(goalKeys::nativeGoalID),
        .nativeAgentID = reader.optionalText(goalKeys::nativeAgentID),
        .nativeStatePath = reader.optionalText(goalKeys::nativeStatePath),
        .nativeWorkspacePath = reader.optionalText(goalKeys::nativeWorkspacePath),
        .objective = reader.text(goalKeys::objective),
        .approvedAt = reader.optionalDate(goalKeys::approvedAt),
        .createdAt = reader.date(goalKeys::createdAt),
        .updatedAt = reader.date(goalKeys::updatedAt),
        .version = reader.integer(goalKeys::version),
        .lastCheckpointMessageID = reader.optionalUuid(goalKeys::lastCheckpointMessageID),
    };
    // A missing key clears the reader's flag, while a contract that is present but malformed only
    // shows as an empty optional, so the check below needs both.
    const std::optional<GoalOutputContract> output = GoalOutputContract::fromJson(reader.value(goalKeys::output));
    const QJsonValue stepValue = reader.value(goalKeys::steps);
    // Has to follow both value() calls, because each of them can still clear the flag.
    if (!reader.readable() || !output || !stepValue.isArray())
        return std::nullopt;
    plan.output = *output;
    const QJsonArray stepArray = stepValue.toArray();
    plan.steps.reserve(stepArray.size());
    // An empty array is readable and gives a plan without steps; whether a plan is complete enough
    // to approve is not judged here.
    for (const QJsonValue &element : stepArray) {
        std::optional<GoalPlanStep> step = GoalPlanStep::fromJson(element);
        if (!step)
            return std::nullopt;
        plan.steps.append(std::move(*step));
    }
    return plan;
}
