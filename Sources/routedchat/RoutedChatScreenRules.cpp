/*
 * Works out what the routed chat screen shows and permits: button labels and states, whether a
 * draft can be previewed or sent, the lines of the route card, and whether a reply is long. Plain
 * facts come in and values go out, with no state kept between calls. The rules build on one
 * another: sending adds a condition to previewing, and the route card takes its task names and
 * score line from the helpers here.
 */
#include "routedchat/RoutedChatScreenRules.h"

#include <QtCore/QSet>
#include <QtCore/QTextBoundaryFinder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace RoutedChatScreenRules {

// The same conditions as the mapping check in RoutedChatPolicy::select(). Change both together, or
// the screen could offer a send that the policy refuses with invalidModelMapping.
bool selectedModelsAvailable(const RoutedModelMapping &mapping, const QList<RoutedModelOption> &available)
{
    if (mapping.economical.isEmpty() || mapping.reasoning.isEmpty() || mapping.coding.isEmpty())
        return false;
    if (mapping.economical == mapping.reasoning)
        return false;
    QSet<QString> listed;
    for (const RoutedModelOption &option : available)
        listed.insert(option.id);
    return listed.contains(mapping.economical) && listed.contains(mapping.reasoning)
           && listed.contains(mapping.coding);
}

RoutedModelMapping recommendedGPT6Mapping()
{
    // Roles are given by position, so the list must have at least three entries, and reordering it
    // would swap the models' roles.
    const QStringList &ids = RoutedChatService::gpt6ModelIDs(); // luna, astra, sol
    return {.economical = ids.at(0), .reasoning = ids.at(1), .coding = ids.at(2)};
}

bool usesRecommendedGPT6(const RoutedModelMapping &mapping)
{
    return mapping == recommendedGPT6Mapping();
}

QString modelDisplayName(const QString &modelID)
{
    // Keeps the last non-empty piece: "provider/model" shows as "model". An empty ID, or one of
    // slashes only, gives the prompt to choose.
    const QStringList pieces = modelID.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? u"Choose model"_s : pieces.constLast();
}

// Setting up takes precedence over ready in the label. Being busy or refreshing disables the
// button without changing its text.
ButtonState setupButton(bool routerReady, bool isSettingUp, bool isBusy, bool isRefreshing)
{
    const QString label = isSettingUp   ? u"Setting up…"_s
                          : routerReady ? u"Router ready"_s
                                        : u"Set up local router"_s;
    return {label, !(routerReady || isSettingUp || isBusy || isRefreshing)};
}

// One button serves two steps: it first adds the GPT-6 choices and, once they exist, selects them.
// The last value returned tells which step applies, so that a click can be matched to the label.
GPT6Button gpt6Button(bool hasGPT6Options, bool usesRecommendedGPT6, bool isEnablingGPT6, bool isBusy,
                      bool isRefreshing)
{
    if (hasGPT6Options) {
        return {{usesRecommendedGPT6 ? u"GPT-6 selected"_s : u"Use GPT-6 routing"_s,
                 !(usesRecommendedGPT6 || isBusy || isRefreshing)},
                true};
    }
    return {{isEnablingGPT6 ? u"Adding GPT-6…"_s : u"Enable GPT-6 choices"_s, !(isEnablingGPT6 || isBusy || isRefreshing)},
            false};
}

bool previewEnabled(const ComposerFacts &facts)
{
    return facts.routerReady && facts.selectedModelsAvailable && !facts.draft.trimmed().isEmpty() && !facts.isBusy
           && !facts.isRefreshing;
}

// A pending turn blocks sending but leaves the preview available.
bool sendEnabled(const ComposerFacts &facts)
{
    return previewEnabled(facts) && !facts.hasPendingTurn;
}

bool keySends(int key, Qt::KeyboardModifiers modifiers, bool inputMethodComposing)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // While an input method is composing, Return belongs to the composition and must not send.
    // Control and the keypad modifier are not in the mask, so Control+Return and the keypad's
    // Enter do send.
    return !inputMethodComposing && !(modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier));
}

QString taskLabel(RoutedTask task)
{
    switch (task) {
    case RoutedTask::economical:
        return u"Simple"_s;
    case RoutedTask::reasoning:
        return u"Analysis"_s;
    case RoutedTask::coding:
        return u"Code"_s;
    case RoutedTask::unclear:
        break;
    }
    return u"Unclear"_s;
}

namespace {

// Halves away from zero; a value whose percentage leaves the 64-bit range (or is no number) is
// written as the floating-point number it is rather than failing the card.
QString routedScreenPercentage(double value)
{
    // 0.125 becomes 12.5 and then 13. Each score is rounded by itself, so a line can add up to
    // more than 100: 0.125, 0.125 and 0.75 show as 13, 13 and 75.
    const double percent = std::round(value * 100);
    constexpr double limit = 9.2e18; // below the largest qint64
    // Must precede the cast: converting a NaN or an out-of-range double to an integer is undefined
    // in C++.
    if (!std::isfinite(percent) || std::fabs(percent) >= limit)
        return QString::number(percent, 'g', 6);
    return QString::number(qint64(percent));
}

} // namespace

QString scoresLine(const QMap<QString, double> &probabilities)
{
    QStringList entries;
    // The entries follow the order of allRoutedTasks(), not the map's alphabetical keys. A task
    // without a score is left out rather than shown as 0%.
    for (RoutedTask task : allRoutedTasks()) {
        const auto found = probabilities.constFind(rawValue(task));
        if (found != probabilities.cend())
            entries.append(taskLabel(task) + u' ' + routedScreenPercentage(found.value()) + u'%');
    }
    return u"Relative category scores: "_s + entries.join(u" · "_s);
}

QVariantMap RouteCardLines::toVariantMap() const
{
    return {
        {u"heading"_s, heading},
        {u"routerModel"_s, routerModel},
        {u"explanation"_s, explanation},
        {u"adjustment"_s, adjustment},
        {u"selectedModel"_s, selectedModel},
        {u"actualModel"_s, actualModel},
        {u"actualModelMatches"_s, actualModelMatches},
        {u"usage"_s, usage},
        {u"excerptNote"_s, excerptNote},
        {u"scores"_s, scores},
    };
}

RouteCardLines routeCardLines(const RoutedSelection &selection, const std::optional<QString> &actualModel,
                              std::optional<qint64> inputTokens, std::optional<qint64> outputTokens)
{
    RouteCardLines lines;
    lines.heading = u"LOCAL ROUTE · "_s + taskLabel(selection.task);
    lines.routerModel = selection.routerModel;
    lines.explanation = selection.explanation;
    // Filled only when a rule changed the route: a Simple proposal that ended as Unclear reads
    // "ONNX proposal: Simple · Quillmere adjustment: Unclear".
    if (selection.routerTask != selection.task) {
        lines.adjustment = u"ONNX proposal: %1 · Quillmere adjustment: %2"_s.arg(taskLabel(selection.routerTask),
                                                                                 taskLabel(selection.task));
    }
    lines.selectedModel = u"Selected chat model: "_s + selection.modelID;
    // The match is an exact comparison of IDs and is set only when the model that ran is known.
    if (actualModel) {
        lines.actualModel = u"Actually used: "_s + *actualModel;
        lines.actualModelMatches = *actualModel == selection.modelID;
    }
    // Needs both counts; with just one the usage line is not filled. A count of zero is still a
    // count and is shown.
    if (inputTokens && outputTokens) {
        lines.usage = u"Chat usage: %1 input · %2 output tokens. Local routing used no cloud inference tokens."_s.arg(
            QString::number(*inputTokens), QString::number(*outputTokens));
    }
    if (selection.excerpted)
        lines.excerptNote = u"The router evaluated the beginning and end of this long message."_s;
    lines.scores = scoresLine(selection.probabilities);
    return lines;
}

bool replyIsLong(const QString &reply)
{
    if (reply.size() <= longReplyCharacters)
        return false; // never more characters than UTF-16 units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, reply);
    qsizetype characters = 0;
    // Each boundary after the start closes one character. Counting stops at the first one past the
    // limit, so a very long reply is not walked to its end, and a reply of exactly the limit is
    // not long.
    while (finder.toNextBoundary() != -1) {
        if (++characters > longReplyCharacters)
            return true;
    }
    return false;
}

} // namespace RoutedChatScreenRules
