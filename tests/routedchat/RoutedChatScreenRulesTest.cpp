// The routed-chat screen's rules as tables: usable model choices, the GPT-6 map, display names,
// the buttons' labels and states, the keys that send, the route card's lines and long replies.
#include "routedchat/RoutedChatScreenRules.h"
#include "routedchat/RoutedChatTurnList.h"

#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace rules = RoutedChatScreenRules;

namespace {

// The id doubles as the display name, which is enough here because the rules under test compare
// ids.
QList<RoutedModelOption> routedScreenOptions(const QStringList &ids)
{
    QList<RoutedModelOption> options;
    for (const QString &id : ids)
        options.append({.id = id, .name = id, .source = u"OpenRouter"_s});
    return options;
}

// The router's proposal equals the final task, so no adjustment line is due, and the coding score
// is left out so that a missing kind can be tested.
RoutedSelection routedScreenSelection()
{
    return {.routerTask = RoutedTask::reasoning, .task = RoutedTask::reasoning, .modelID = u"openai/gpt-6-astra"_s,
            .explanation = u"Analysis request."_s, .routerModel = u"onnx/router"_s,
            .probabilities = {{u"reasoning"_s, 0.7}, {u"economical"_s, 0.2}}};
}

} // namespace

// Distinct applies to simple and analysis only: b, b, c is refused, while a, b, b and a, b, a are
// accepted because code may share either model. Ids must equal a listed id exactly, so another
// case or a trailing space fails, and an empty list makes every map unusable.
TEST(RoutedChatScreenRules, SelectedModelsAreAvailableOnlyWhenDistinctAndListed)
{
    const QList<RoutedModelOption> listed = routedScreenOptions({u"a/simple"_s, u"b/analysis"_s, u"c/code"_s});
    struct Case
    {
        const char *name;
        RoutedModelMapping mapping;
        QList<RoutedModelOption> available;
        bool expected;
    };
    const Case cases[] = {
        {"all distinct and listed", {u"a/simple"_s, u"b/analysis"_s, u"c/code"_s}, listed, true},
        {"nothing chosen", {}, listed, false},
        {"code missing", {u"a/simple"_s, u"b/analysis"_s, u""_s}, listed, false},
        {"simple equal to analysis", {u"b/analysis"_s, u"b/analysis"_s, u"c/code"_s}, listed, false},
        {"code equal to analysis", {u"a/simple"_s, u"b/analysis"_s, u"b/analysis"_s}, listed, true},
        {"code equal to simple", {u"a/simple"_s, u"b/analysis"_s, u"a/simple"_s}, listed, true},
        {"case differs from the listed id", {u"A/simple"_s, u"b/analysis"_s, u"c/code"_s}, listed, false},
        {"untrimmed id", {u"a/simple "_s, u"b/analysis"_s, u"c/code"_s}, listed, false},
        {"list not loaded", {u"a/simple"_s, u"b/analysis"_s, u"c/code"_s}, {}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rules::selectedModelsAvailable(c.mapping, c.available), c.expected) << c.name;
}

TEST(RoutedChatScreenRules, RecommendedGPT6MapIsTheExactArrangement)
{
    EXPECT_TRUE(rules::usesRecommendedGPT6({u"openai/gpt-6-luna"_s, u"openai/gpt-6-astra"_s, u"openai/gpt-6-sol"_s}));
    // The first three maps hold the right models with two roles exchanged, so checking only which
    // models are present would wrongly accept them. The type is written out for each entry because
    // a range-for over a braced list has to deduce one element type.
    for (const RoutedModelMapping &swapped :
         {RoutedModelMapping{u"openai/gpt-6-astra"_s, u"openai/gpt-6-luna"_s, u"openai/gpt-6-sol"_s},
          RoutedModelMapping{u"openai/gpt-6-luna"_s, u"openai/gpt-6-sol"_s, u"openai/gpt-6-astra"_s},
          RoutedModelMapping{u"openai/gpt-6-sol"_s, u"openai/gpt-6-astra"_s, u"openai/gpt-6-luna"_s},
          RoutedModelMapping{u"openai/GPT-6-luna"_s, u"openai/gpt-6-astra"_s, u"openai/gpt-6-sol"_s},
          RoutedModelMapping{}})
        EXPECT_FALSE(rules::usesRecommendedGPT6(swapped)) << swapped.economical.toStdString();
}

TEST(RoutedChatScreenRules, DisplayNameIsTheLastPieceBetweenSlashes)
{
    // Empty pieces are skipped: a trailing or doubled slash still gives gpt-6-luna, and only a
    // text with no piece at all, such as "///" or an empty id, falls back to the placeholder.
    const std::pair<QString, QString> cases[] = {
        {u"openrouter/openai/gpt-5.4-mini"_s, u"gpt-5.4-mini"_s},
        {u"openai/gpt-6-luna"_s, u"gpt-6-luna"_s},
        {u"local-model"_s, u"local-model"_s},
        {u"openai/gpt-6-luna/"_s, u"gpt-6-luna"_s},
        {u"openai//gpt-6-luna"_s, u"gpt-6-luna"_s},
        {u"///"_s, u"Choose model"_s},
        {u""_s, u"Choose model"_s},
    };
    for (const auto &[id, name] : cases)
        EXPECT_EQ(rules::modelDisplayName(id), name) << id.toStdString();
}

TEST(RoutedChatScreenRules, SetupButtonFollowsTheRouterAndRunningWork)
{
    struct Case
    {
        bool ready, settingUp, busy, refreshing;
        rules::ButtonState expected;
    };
    // Running setup comes first: the label is "Setting up…" even when the router is already ready.
    // Busy and refreshing keep the label and only disable the button.
    const Case cases[] = {
        {false, false, false, false, {u"Set up local router"_s, true}},
        {false, true, false, false, {u"Setting up…"_s, false}},
        {true, true, false, false, {u"Setting up…"_s, false}},
        {true, false, false, false, {u"Router ready"_s, false}},
        {false, false, true, false, {u"Set up local router"_s, false}},
        {false, false, false, true, {u"Set up local router"_s, false}},
    };
    for (const Case &c : cases) {
        // The flags print as digits in column order, so a failure showing 0100 is the row where
        // only setup is running.
        EXPECT_EQ(rules::setupButton(c.ready, c.settingUp, c.busy, c.refreshing), c.expected)
            << c.ready << c.settingUp << c.busy << c.refreshing;
    }
}

TEST(RoutedChatScreenRules, GPT6ButtonWritesTheMapOnceTheModelsAreListed)
{
    struct Case
    {
        bool hasOptions, recommended, enabling, busy, refreshing;
        rules::GPT6Button expected;
    };
    // The last flag tells what a press does: true writes the map, false adds the models. It equals
    // `hasOptions` in every row. Without listed models `recommended` is ignored, so a map that
    // already matches still offers "Enable GPT-6 choices"; with them it disables the button, as
    // nothing is left to write.
    const Case cases[] = {
        {true, false, false, false, false, {{u"Use GPT-6 routing"_s, true}, true}},
        {true, true, false, false, false, {{u"GPT-6 selected"_s, false}, true}},
        {true, false, false, true, false, {{u"Use GPT-6 routing"_s, false}, true}},
        {true, false, false, false, true, {{u"Use GPT-6 routing"_s, false}, true}},
        {false, false, false, false, false, {{u"Enable GPT-6 choices"_s, true}, false}},
        {false, true, false, false, false, {{u"Enable GPT-6 choices"_s, true}, false}},
        {false, false, true, false, false, {{u"Adding GPT-6…"_s, false}, false}},
        {false, false, false, true, false, {{u"Enable GPT-6 choices"_s, false}, false}},
        {false, false, false, false, true, {{u"Enable GPT-6 choices"_s, false}, false}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rules::gpt6Button(c.hasOptions, c.recommended, c.enabling, c.busy, c.refreshing), c.expected)
            << c.hasOptions << c.recommended << c.enabling << c.busy << c.refreshing;
    }
}

TEST(RoutedChatScreenRules, ComposerButtonsTestTheirConditionsInOrder)
{
    // The facts not named here keep their defaults, and the first row needs those to be false. The
    // draft has spaces and a line break around its text because only a wholly blank draft may
    // block the buttons.
    const rules::ComposerFacts ready{.routerReady = true, .selectedModelsAvailable = true, .draft = u" Plan it \n"_s};
    struct Case
    {
        const char *name;
        rules::ComposerFacts facts;
        bool preview, send;
    };
    // Copies the ready facts and changes one of them, so each row fails for a single known reason
    // and `ready` itself stays untouched.
    auto with = [&ready](auto change) {
        rules::ComposerFacts facts = ready;
        change(facts);
        return facts;
    };
    // The blank draft includes U+2003, an em space, so blank has to mean Unicode whitespace and
    // not just ASCII. A pending turn is the one condition that separates the buttons: it blocks
    // sending but still allows a preview.
    const Case cases[] = {
        {"everything ready", ready, true, true},
        {"router not ready", with([](auto &f) { f.routerReady = false; }), false, false},
        {"choices not usable", with([](auto &f) { f.selectedModelsAvailable = false; }), false, false},
        {"blank draft", with([](auto &f) { f.draft = u" \n\t\u2003"_s; }), false, false},
        {"empty draft", with([](auto &f) { f.draft.clear(); }), false, false},
        {"busy", with([](auto &f) { f.isBusy = true; }), false, false},
        {"refreshing", with([](auto &f) { f.isRefreshing = true; }), false, false},
        {"a turn still pending", with([](auto &f) { f.hasPendingTurn = true; }), true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rules::previewEnabled(c.facts), c.preview) << c.name;
        EXPECT_EQ(rules::sendEnabled(c.facts), c.send) << c.name;
    }
}

TEST(RoutedChatScreenRules, ReturnAndEnterSendUnlessComposingOrAModifierAsksForANewLine)
{
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool composing;
        bool sends;
    };
    // The keypad's Enter arrives with KeypadModifier set, so requiring no modifiers at all would
    // refuse it; with Shift added it must still make a new line. On macOS Qt reports Command as
    // ControlModifier and the Control key as MetaModifier, hence the different results for those
    // two. During composition Return belongs to the input method, where it confirms the text.
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, false, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, true},
        {"Ctrl+Return (⌘ on macOS)", Qt::Key_Return, Qt::ControlModifier, false, true},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, false, false},
        {"Alt+Return", Qt::Key_Return, Qt::AltModifier, false, false},
        {"Meta+Return", Qt::Key_Return, Qt::MetaModifier, false, false},
        {"Shift+keypad Enter", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, false, false},
        {"Return while composing", Qt::Key_Return, Qt::NoModifier, true, false},
        {"another key", Qt::Key_A, Qt::NoModifier, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rules::keySends(c.key, c.modifiers, c.composing), c.sends) << c.name;
}

TEST(RoutedChatScreenRules, RouteCardLinesShowOnlyWhatTheTurnKnows)
{
    RoutedSelection selection = routedScreenSelection();
    // No model used and no token counts: this is the card before any answer, and each line that
    // depends on them must be empty.
    rules::RouteCardLines preview = rules::routeCardLines(selection, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(preview.heading, u"LOCAL ROUTE · Analysis"_s);
    EXPECT_EQ(preview.routerModel, u"onnx/router"_s);
    EXPECT_EQ(preview.adjustment, u""_s);
    EXPECT_EQ(preview.selectedModel, u"Selected chat model: openai/gpt-6-astra"_s);
    EXPECT_EQ(preview.actualModel, u""_s);
    EXPECT_EQ(preview.usage, u""_s);
    EXPECT_EQ(preview.excerptNote, u""_s);
    // Kinds without a score are left out: 0.2 and 0.7 give two entries, with no "Code 0%".
    EXPECT_EQ(preview.scores, u"Relative category scores: Simple 20% · Analysis 70%"_s);

    // The proposal now differs from the final task, Analysis, which is what brings up the
    // adjustment line.
    selection.routerTask = RoutedTask::economical;
    selection.excerpted = true;
    // Zero tokens is a known count and is printed; only a missing value hides the line.
    const rules::RouteCardLines answered = rules::routeCardLines(selection, u"openai/gpt-6-astra"_s, 0, 0);
    EXPECT_EQ(answered.adjustment, u"ONNX proposal: Simple · Quillmere adjustment: Analysis"_s);
    EXPECT_EQ(answered.actualModel, u"Actually used: openai/gpt-6-astra"_s);
    EXPECT_TRUE(answered.actualModelMatches);
    EXPECT_EQ(answered.usage, u"Chat usage: 0 input · 0 output tokens. Local routing used no cloud inference tokens."_s);
    EXPECT_EQ(answered.excerptNote, u"The router evaluated the beginning and end of this long message."_s);

    // Exact comparison: another case or provider prefix is a different model.
    for (const QString &other : {u"openai/GPT-6-astra"_s, u"openrouter/openai/gpt-6-astra"_s})
        EXPECT_FALSE(rules::routeCardLines(selection, other, 1, 2).actualModelMatches) << other.toStdString();

    // The usage line needs both counts, so either one alone gives an empty text. 12345678901 is
    // above the 32-bit range, so the count must stay 64-bit on its way to the text, and it is
    // printed without group separators.
    EXPECT_EQ(rules::routeCardLines(selection, std::nullopt, 12345678901, std::nullopt).usage, u""_s);
    EXPECT_EQ(rules::routeCardLines(selection, std::nullopt, std::nullopt, 5).usage, u""_s);
    EXPECT_EQ(rules::routeCardLines(selection, std::nullopt, 12345678901, 5).usage,
              u"Chat usage: 12345678901 input · 5 output tokens. Local routing used no cloud inference tokens."_s);
}

TEST(RoutedChatScreenRules, ScoresKeepTheKindOrderAndRoundHalvesAwayFromZero)
{
    // QMap sorts its keys as coding, economical, reasoning, so the order Simple, Analysis, Code
    // has to come from the rule. 0.125 is exact in binary and gives a true half: 12.5 becomes 13,
    // and -12.5 becomes -13. An unknown kind such as browser is dropped even with the highest
    // score. 1e300 times 100 fits no integer type, so the rounded value must remain a double.
    const std::pair<QMap<QString, double>, QString> cases[] = {
        {{{u"economical"_s, 0.7}, {u"coding"_s, 0.25}, {u"reasoning"_s, 0.05}}, u"Simple 70% · Analysis 5% · Code 25%"_s},
        {{}, u""_s},
        {{{u"economical"_s, 0.125}}, u"Simple 13%"_s},
        {{{u"reasoning"_s, 0.724}}, u"Analysis 72%"_s},
        {{{u"coding"_s, -0.125}}, u"Code -13%"_s},
        {{{u"unclear"_s, 0.1}, {u"browser"_s, 0.9}}, u"Unclear 10%"_s},
        {{{u"economical"_s, 1e300}}, u"Simple 1e+302%"_s},
    };
    // The prefix is expected in each case, so an empty map gives the prefix alone and not an empty
    // line.
    for (const auto &[probabilities, scores] : cases)
        EXPECT_EQ(rules::scoresLine(probabilities), u"Relative category scores: "_s + scores) << scores.toStdString();
}

TEST(RoutedChatScreenRules, LongRepliesCountUserPerceivedCharacters)
{
    const QString combined = u"e\u0301"_s; // one character of two code units
    // The limit is 1600 characters inclusive. The accented text has 3200 code units and the joined
    // emoji 5 each, 8000 in all, yet both count as 1600 characters; comparing `size()` would call
    // them long.
    const std::pair<QString, bool> cases[] = {
        {QString(1600, u'a'), false},
        {QString(1601, u'a'), true},
        {combined.repeated(1600), false},
        {combined.repeated(1601), true},
        {u"\U0001F469\u200D\U0001F4BB"_s.repeated(1600), false},
    };
    for (const auto &[reply, isLong] : cases)
        EXPECT_EQ(rules::replyIsLong(reply), isLong) << reply.size();
}

TEST(RoutedChatScreenRules, TurnListOffersTheCardsTextsAndKeepsLongRepliesCurrent)
{
    RoutedChatTurnList list;
    // Checks the model's consistency whenever it signals a change and aborts on a violation, so
    // the append, replace and reset below are tested beyond the explicit checks. It is declared
    // after the list and therefore destroyed before it.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    RoutedChatTurn turn{.id = QUuid::createUuid(), .prompt = u"Plan it"_s,
                        .createdAt = platform::ReferenceDate::fromDateTime(QDateTime::currentDateTimeUtc()),
                        .selection = routedScreenSelection()};
    list.append(turn);
    const QModelIndex row = list.index(0);
    EXPECT_FALSE(list.data(row, RoutedChatTurnList::ReplyIsLongRole).toBool());
    // The text depends on the clock, so the test only requires that there is one.
    EXPECT_FALSE(list.data(row, RoutedChatTurnList::TimeOfDayRole).toString().isEmpty());
    EXPECT_EQ(list.data(row, RoutedChatTurnList::RouteCardRole).toMap().value(u"actualModel"_s), u""_s);

    // The same turn now passes the limit by one character, so the flag must follow the replaced
    // reply and not keep the answer given for the empty one.
    turn.reply = QString(1601, u'a');
    // Differs from the selected openai/gpt-6-astra, so the card must name this model and report no
    // match.
    turn.actualModelID = u"openai/other"_s;
    list.replace(0, turn);
    // The index from before is still usable, because replacing a turn leaves the rows where they
    // are.
    EXPECT_TRUE(list.data(row, RoutedChatTurnList::ReplyIsLongRole).toBool());
    const QVariantMap card = list.data(row, RoutedChatTurnList::RouteCardRole).toMap();
    EXPECT_EQ(card.value(u"actualModel"_s), u"Actually used: openai/other"_s);
    EXPECT_FALSE(card.value(u"actualModelMatches"_s).toBool());

    turn.reply = u"short"_s;
    // The turn keeps its id while its reply shrinks, so a length remembered by id would be out of
    // date here. The index is fetched again because a reset invalidates earlier ones.
    list.reset({turn});
    EXPECT_FALSE(list.data(list.index(0), RoutedChatTurnList::ReplyIsLongRole).toBool());
}
