// The routing types' JSON rules and error messages, and the policy's excerpts and choices, as
// tables of cases.
#include "routedchat/RoutedChatError.h"
#include "routedchat/RoutedChatPolicy.h"

#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

QJsonObject routedObject(const char *json)
{
    // Malformed text gives an empty object rather than an error. A typo in a case that expects a
    // throw could therefore go unnoticed, because an object without a status is rejected as well.
    return QJsonDocument::fromJson(json).object();
}

// Fills in everything the policy demands of a decision, so a test can spoil one field and know
// what caused the refusal. The scores are independent of the route: a decision may propose one
// kind and score another higher.
RoutedDecision routedDecision(RoutedTask route, double economical, double reasoning, double coding)
{
    RoutedDecision decision;
    decision.status = u"ok"_s;
    decision.route = route;
    decision.providerId = u"onnx"_s;
    decision.routerModel = u"onnx/gliner2.5-small-v1"_s;
    decision.probabilities = QMap<QString, double>{
        {u"economical"_s, economical}, {u"reasoning"_s, reasoning}, {u"coding"_s, coding}};
    return decision;
}

// Three different models, so the chosen model shows which kind was selected.
const RoutedModelMapping routedMapping{u"openrouter/cheap"_s, u"openai/gpt-6-sol"_s, u"openai-codex/coder"_s};
// Exactly the mapped models. A mapping that names anything else is refused.
const QSet<QString> routedAvailable{u"openrouter/cheap"_s, u"openai/gpt-6-sol"_s, u"openai-codex/coder"_s};

// Returns the error with which the policy refuses a decision. Only that error type is caught, so
// any other exception ends the test.
RoutedChatError routedRefusal(const RoutedDecision &decision, const RoutedModelMapping &mapping = routedMapping)
{
    try {
        RoutedChatPolicy::select(decision, mapping, routedAvailable, u"Please plan the quarterly launch for us"_s, false);
    } catch (const RoutedChatError &error) {
        return error;
    }
    // Acceptance is recorded as a failure, and the test goes on. The error returned next is of a
    // kind that the callers don't expect, so their comparison fails too.
    ADD_FAILURE() << "the policy accepted the decision";
    return RoutedChatError(RoutedChatError::Kind::noAgent);
}

} // namespace

TEST(RoutedChatTypes, DecodesDecisionsByTheirRules)
{
    // A null route reads the same as a missing one, and unknown keys are ignored. Equality with a
    // decision that has just a status shows that the other fields stay unset.
    const RoutedDecision minimal = RoutedDecision::decode(routedObject(R"({"status":"ok","route":null,"extra":1})"));
    EXPECT_EQ(minimal, RoutedDecision{u"ok"_s});

    const RoutedDecision full = RoutedDecision::decode(routedObject(
        R"({"status":"ok","route":"coding","probabilities":{"coding":0.7,"economical":0.1,"reasoning":0.2},)"
        R"("routerModel":"m","providerId":"onnx","rubricVersion":"v1","reason":""})"));
    EXPECT_EQ(full.route, RoutedTask::coding);
    EXPECT_EQ(full.probabilities->value(u"coding"_s), 0.7);
    // An empty reason is accepted by the decoder; the policy tests below rely on its being kept
    // apart from an absent one.
    EXPECT_EQ(full.reason, u""_s);

    // The status is required and must be a string. Routes are matched by their exact raw value, so
    // neither a capital letter nor the display name Simple is accepted. Scores must be an object
    // of numbers, and an optional field of the wrong type is an error, not a missing value.
    for (const char *bad : {R"({"route":"coding","providerId":"onnx","routerModel":"m","probabilities":{}})",
                            R"({"status":"ok","route":"Coding"})", R"({"status":"ok","route":"Simple"})",
                            R"({"status":1})", R"({"status":"ok","probabilities":{"coding":"high"}})",
                            R"({"status":"ok","probabilities":[0.5]})", R"({"status":"ok","reason":3})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(RoutedDecision::decode(routedObject(bad)), RoutedPlatformError);
    }
}

TEST(RoutedChatTypes, SelectionsRoundTripWithAnOptionalMargin)
{
    // The router's task and the final task differ on purpose, so that the check of the encoded
    // task would notice a mix-up of the two.
    RoutedSelection selection{RoutedTask::economical, RoutedTask::unclear, u"openai/gpt-6-sol"_s, u"Why."_s,
                              std::nullopt, true, false, u"onnx/gliner2.5-small-v1"_s, {{u"coding"_s, 0.2}}};
    const QJsonObject encoded = selection.encoded();
    // An unset margin is left out of the object, not written as null.
    EXPECT_FALSE(encoded.contains(u"routeMargin"_s));
    EXPECT_EQ(encoded.value(u"task"_s).toString(), u"unclear"_s);
    EXPECT_EQ(RoutedSelection::decode(encoded), selection);

    // Reading is more lenient than writing: an explicit null also gives an unset margin.
    QJsonObject withNull = encoded;
    withNull.insert(u"routeMargin"_s, QJsonValue::Null);
    EXPECT_EQ(RoutedSelection::decode(withNull).routeMargin, std::nullopt);

    selection.routeMargin = 0.25;
    EXPECT_EQ(RoutedSelection::decode(selection.encoded()), selection);

    // Task names are case-sensitive here as well.
    QJsonObject badTask = encoded;
    badTask.insert(u"task"_s, u"Unclear"_s);
    EXPECT_THROW(RoutedSelection::decode(badTask), RoutedPlatformError);
    // Unlike the margin, this field is required, so its absence is an error and not read as false.
    QJsonObject missing = encoded;
    missing.remove(u"excerpted"_s);
    EXPECT_THROW(RoutedSelection::decode(missing), RoutedPlatformError);
}

TEST(RoutedChatTypes, ErrorMessages)
{
    using Kind = RoutedChatError::Kind;
    // The selected model is the first argument and the used one the second, although the message
    // names them the other way round.
    EXPECT_EQ(RoutedChatError::modelMismatch(u"a/selected"_s, u"b/used"_s).errorDescription(),
              u"OpenClaw used b/used, although the route selected a/selected. This turn needs review."_s);
    // An empty detail leaves empty parentheses; the sentence around it stays the same.
    EXPECT_EQ(RoutedChatError::routerUnavailable(QString()).errorDescription(),
              u"The local decision model could not classify this request (). Nothing was sent to a chat model."_s);
    // The text passes through unchanged, including the line break and the %1, which must not be
    // treated as a placeholder.
    EXPECT_EQ(RoutedChatError::commandFailed(u"line one\nline %1 two"_s).errorDescription(), u"line one\nline %1 two"_s);
    EXPECT_EQ(RoutedChatError(Kind::commandTimedOut).errorDescription(),
              u"The local router command timed out. Check its status before retrying."_s);
    EXPECT_STREQ(RoutedChatError(Kind::noAgent).what(), "Quillmere could not identify the chat agent. No message was sent.");
}

TEST(RoutedChatPolicy, ExcerptsAndPriorContextByUtf8Bytes)
{
    // 303 bytes, over the limit of 224. The distinct ending shows that the tail really comes from
    // the end of the text.
    const QString ascii300 = QString(300, u'a') + u"xyz"_s;
    const auto [excerpt300, cut300] = RoutedChatPolicy::excerpt(ascii300);
    EXPECT_TRUE(cut300);
    // The marker takes 5 bytes, as the ellipsis has 3 and each line break 1. Of the 219 left, the
    // head gets 109 and the tail the odd one, 110.
    EXPECT_EQ(excerpt300, QString(109, u'a') + u"\n\u2026\n"_s + ascii300.right(110));
    EXPECT_EQ(excerpt300.toUtf8().size(), 224);

    const QString accents = QString(200, QChar(0xE9));
    const auto [excerptAccents, cutAccents] = RoutedChatPolicy::excerpt(accents);
    EXPECT_TRUE(cutAccents);
    // Each character has 2 bytes, so 109 bytes hold 54 of them and 110 hold 55. That makes 108 + 5
    // + 110 = 223, one byte under the limit, because half a character can't be used.
    EXPECT_EQ(excerptAccents, QString(54, QChar(0xE9)) + u"\n\u2026\n"_s + QString(55, QChar(0xE9)));
    EXPECT_EQ(excerptAccents.toUtf8().size(), 223);

    const QString bytes224 = QString(224, u'b');
    // Surrounding white space is removed before measuring, so exactly 224 bytes remain and nothing
    // is cut.
    EXPECT_EQ(RoutedChatPolicy::excerpt(u"  \n"_s + bytes224 + u"\n\t "_s), std::pair(bytes224, false));
    // One byte more, and the text is cut.
    EXPECT_TRUE(RoutedChatPolicy::excerpt(bytes224 + u"b"_s).second);

    // A four-byte scalar is never cut in half, and the cut never overshoots.
    const QString emoji = u"x"_s + QString(60, u' ').replace(u' ', u"\U0001F600"_s);
    const QString head = RoutedChatPolicy::utf8Prefix(emoji, 8);
    // The x and one emoji make 5 bytes; a second emoji would make 9, over the 8 allowed.
    EXPECT_EQ(head, u"x\U0001F600"_s);
    // One emoji takes 4 of the 7 bytes, and two would need 8.
    EXPECT_EQ(RoutedChatPolicy::utf8Suffix(emoji, 7), u"\U0001F600"_s);
    EXPECT_EQ(RoutedChatPolicy::utf8Prefix(QString(), 5), QString());

    // Nothing but white space counts as no context at all, not as an empty one.
    EXPECT_EQ(RoutedChatPolicy::priorContext(u" \n  "_s), std::nullopt);
    EXPECT_EQ(RoutedChatPolicy::priorContext(u"  short  "_s), u"short"_s);
    // 160 bytes are shortened to 28 whole characters, or 56 bytes, and no ellipsis is added.
    EXPECT_EQ(RoutedChatPolicy::priorContext(QString(80, QChar(0xE9))), QString(28, QChar(0xE9)));
}

TEST(RoutedChatPolicy, RefusesIncompleteDecisionsAndMappings)
{
    using Kind = RoutedChatError::Kind;
    // Accepted as it stands with the default mapping, so each refusal below comes from the one
    // change made to it.
    const RoutedDecision good = routedDecision(RoutedTask::reasoning, 0.1, 0.8, 0.1);
    struct Case
    {
        const char *name;
        std::function<void(RoutedDecision &)> change;
        QString detail;
    };
    // A decision that isn't ok reports its own reason, even an empty one, and invalid-decision if
    // it gives none. The same detail stands for a wrong provider or a missing route, scores or
    // router model. The scores must have exactly the three expected kinds, each from 0 to 1: a
    // fourth kind is refused even at 0.0.
    const QList<Case> cases = {
        {"upper-case status", [](RoutedDecision &d) { d.status = u"OK"_s; }, u"invalid-decision"_s},
        {"refusal with its reason", [](RoutedDecision &d) { d.status = u"error"_s; d.reason = u"model-missing"_s; },
         u"model-missing"_s},
        {"empty reason kept", [](RoutedDecision &d) { d.status = u"error"_s; d.reason = u""_s; }, u""_s},
        {"another provider", [](RoutedDecision &d) { d.providerId = u"openai"_s; }, u"invalid-decision"_s},
        {"no route", [](RoutedDecision &d) { d.route.reset(); }, u"invalid-decision"_s},
        {"no scores", [](RoutedDecision &d) { d.probabilities.reset(); }, u"invalid-decision"_s},
        {"empty router model", [](RoutedDecision &d) { d.routerModel = u""_s; }, u"invalid-decision"_s},
        {"a fourth kind", [](RoutedDecision &d) { d.probabilities->insert(u"unclear"_s, 0.0); },
         u"incomplete-distribution"_s},
        {"a kind missing", [](RoutedDecision &d) { d.probabilities->remove(u"coding"_s); }, u"incomplete-distribution"_s},
        {"above one", [](RoutedDecision &d) { d.probabilities->insert(u"coding"_s, 1.2); }, u"incomplete-distribution"_s},
        {"below zero", [](RoutedDecision &d) { d.probabilities->insert(u"coding"_s, -0.1); }, u"incomplete-distribution"_s},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        // A fresh copy for each case, so that changes don't pile up.
        RoutedDecision decision = good;
        entry.change(decision);
        EXPECT_EQ(routedRefusal(decision), RoutedChatError::routerUnavailable(entry.detail));
    }

    // In turn: the economical and reasoning models are the same, a model is empty, and a model is
    // not among the available ones.
    const QList<RoutedModelMapping> badMappings = {
        {u"openrouter/cheap"_s, u"openrouter/cheap"_s, u"openai-codex/coder"_s},
        {u""_s, u"openai/gpt-6-sol"_s, u"openai-codex/coder"_s},
        {u"openrouter/cheap"_s, u"openai/gpt-6-sol"_s, u"openai/not-listed"_s},
    };
    for (const RoutedModelMapping &mapping : badMappings)
        EXPECT_EQ(routedRefusal(good, mapping).kind(), Kind::invalidModelMapping);
    // The mapping is checked before the scores.
    RoutedDecision incomplete = good;
    // Both the mapping and the scores are now wrong, so the kind of error shows which check comes
    // first.
    incomplete.probabilities->remove(u"coding"_s);
    EXPECT_EQ(routedRefusal(incomplete, badMappings[0]).kind(), Kind::invalidModelMapping);

    // The coding model may be the same as the reasoning one; it is the economical and reasoning
    // pair that must differ.
    const RoutedModelMapping sharedCoder{u"openrouter/cheap"_s, u"openai/gpt-6-sol"_s, u"openai/gpt-6-sol"_s};
    EXPECT_EQ(RoutedChatPolicy::select(good, sharedCoder, routedAvailable, u"x"_s, false).modelID, u"openai/gpt-6-sol"_s);
}

TEST(RoutedChatPolicy, ChoosesByTheFirstRuleThatApplies)
{
    // The route is what the router proposed, the task what the policy makes of it. The default
    // scores favour reasoning whatever the route is, so an economical row that keeps them and
    // still counts as routine got there by the translation or brief-message rule, not by its
    // scores.
    struct Case
    {
        QString prompt;
        RoutedTask route;
        RoutedTask task;
        QString explanation;
        bool excerpted = false;
        std::array<double, 3> scores = {0.1, 0.8, 0.1}; // economical, reasoning, coding
    };
    const QString routine = u"The request looks routine. Your economical chat model is selected."_s;
    const QString software = u"The request concerns software or debugging. Your code model is selected."_s;
    const QString thin = u"The request lacks context or local scores are close. Your analysis model is selected."_s;
    // Software terms come first and overrule any other proposal. Short translations and brief
    // messages become economical, whatever the scores. For the dinner question the margin decides:
    // 0.45 against 0.40 is too close, 0.52 against 0.40 is not. Analysis terms overrule an
    // economical proposal even with a clear margin, as 0.7 against 0.2 shows, and they are
    // recognised in French with accents and capitals too. When no rule intervenes, the router's
    // proposal stands.
    const QList<Case> cases = {
        {u"Why does this endpoint return 500?"_s, RoutedTask::reasoning, RoutedTask::coding,
         u"ONNX proposed Analysis, but the request includes software terms. Your code model is selected."_s},
        {u"Why does this endpoint return 500?"_s, RoutedTask::coding, RoutedTask::coding, software},
        {u"Please explain how node.js streams work today"_s, RoutedTask::economical, RoutedTask::coding,
         u"ONNX proposed Simple, but the request includes software terms. Your code model is selected."_s},
        {u"debugging the bug"_s, RoutedTask::coding, RoutedTask::unclear, thin},
        {u"Translate hello into French"_s, RoutedTask::reasoning, RoutedTask::economical,
         u"ONNX proposed Analysis, but this is a short translation. Your economical model is selected."_s},
        {u"Translate hello into French"_s, RoutedTask::economical, RoutedTask::economical, routine},
        {u"Hi!"_s, RoutedTask::unclear, RoutedTask::economical,
         u"ONNX proposed Unclear, but this is a brief conversational message. Your economical model is selected."_s},
        {u"ok"_s, RoutedTask::economical, RoutedTask::economical, routine},
        {u"Est-ce que tu es là ?"_s, RoutedTask::reasoning, RoutedTask::economical,
         u"ONNX proposed Analysis, but this is a brief conversational message. Your economical model is selected."_s},
        {u"Euh, c'est quoi ?"_s, RoutedTask::economical, RoutedTask::economical, routine},
        {u"Hello, compare these"_s, RoutedTask::economical, RoutedTask::unclear, thin},
        {u"🙂 … !!"_s, RoutedTask::economical, RoutedTask::unclear, thin},
        {u"What should we cook for dinner tonight"_s, RoutedTask::economical, RoutedTask::unclear, thin, false,
         {0.45, 0.40, 0.15}},
        {u"What should we cook for dinner tonight"_s, RoutedTask::economical, RoutedTask::economical, routine, false,
         {0.52, 0.40, 0.08}},
        {u"What is the main risk of this move"_s, RoutedTask::economical, RoutedTask::reasoning,
         u"ONNX proposed Simple, but the request includes analysis, calculation or planning. Your analysis model is "
         u"selected."_s,
         false, {0.7, 0.2, 0.1}},
        {u"Écris un plan de Stratégie pour nous"_s, RoutedTask::economical, RoutedTask::reasoning,
         u"ONNX proposed Simple, but the request includes analysis, calculation or planning. Your analysis model is "
         u"selected."_s,
         false, {0.7, 0.2, 0.1}},
        {u"Walk me through this long proof carefully"_s, RoutedTask::reasoning, RoutedTask::reasoning,
         u"The request appears to need several reasoning steps. Your analysis model is selected."_s},
        {u"Walk me through this long proof carefully"_s, RoutedTask::coding, RoutedTask::coding, software, false,
         {0.1, 0.1, 0.8}},
        {u"Walk me through this long proof carefully"_s, RoutedTask::unclear, RoutedTask::unclear,
         u"The router lacks enough context. Your analysis model is selected conservatively."_s},
        // An excerpted request never takes the translation or brief rule.
        {u"Translate hello into French"_s, RoutedTask::reasoning, RoutedTask::reasoning,
         u"The request appears to need several reasoning steps. Your analysis model is selected."_s, true},
        {u"hello"_s, RoutedTask::economical, RoutedTask::unclear, thin, true},
    };
    for (const Case &entry : cases) {
        // Prompts recur with different routes, so the trace names both.
        SCOPED_TRACE(entry.prompt.toStdString() + " / " + rawValue(entry.route).toStdString());
        const RoutedDecision decision = routedDecision(entry.route, entry.scores[0], entry.scores[1], entry.scores[2]);
        const RoutedSelection selection =
            RoutedChatPolicy::select(decision, routedMapping, routedAvailable, entry.prompt, entry.excerpted);
        EXPECT_EQ(selection.task, entry.task);
        EXPECT_EQ(selection.explanation, entry.explanation);
        // The router's proposal is kept even when the policy overrules it.
        EXPECT_EQ(selection.routerTask, entry.route);
        // Depends on the final task, not on the proposal: a greeting that the router called
        // unclear ends up economical and isn't ambiguous.
        EXPECT_EQ(selection.wasAmbiguous, entry.task == RoutedTask::unclear);
        EXPECT_EQ(selection.excerpted, entry.excerpted);
        // An unclear task has no model of its own and falls back to the reasoning one.
        EXPECT_EQ(selection.modelID, entry.task == RoutedTask::economical ? routedMapping.economical
                                     : entry.task == RoutedTask::coding   ? routedMapping.coding
                                                                          : routedMapping.reasoning);
        EXPECT_EQ(selection.probabilities, *decision.probabilities);
        EXPECT_EQ(selection.routerModel, u"onnx/gliner2.5-small-v1"_s);
    }
}

TEST(RoutedChatPolicy, AMarginOfExactlyTheThresholdIsNotClose)
{
    // Contains no software or analysis term and is no brief message, so the margin alone decides
    // between the outcomes.
    const QString prompt = u"What should we cook for dinner tonight"_s;
    // Coding scores zero, so the margin is the economical score minus the reasoning score. The
    // scores need not add up to 1.
    const auto choose = [&](double economical, double reasoning) {
        return RoutedChatPolicy::select(routedDecision(RoutedTask::economical, economical, reasoning, 0.0), routedMapping,
                                        routedAvailable, prompt, false);
    };
    // Subtracting zero keeps 0.12 free of rounding, so this tests the threshold itself and the
    // margin can be compared for equality.
    const RoutedSelection exact = choose(0.12, 0.0);
    EXPECT_EQ(exact.task, RoutedTask::economical);
    EXPECT_EQ(exact.routeMargin, 0.12);
    // Both scores are exact in binary (79/128 and 64/128), so the margin is exactly 15/128, just
    // below 0.12, and the result can't hinge on rounding.
    EXPECT_EQ(choose(0.6171875, 0.5).task, RoutedTask::unclear); // 0.1171875
}
