/*
 * Chooses which of the three configured models answers a request, and cuts the texts that the
 * classifier reads. select() checks the decision, the mapping and the scores in that order,
 * throwing at the first that fails. It then folds the start of the prompt, tests it against the
 * word lists and lets the first rule that applies override the proposed route. excerpt() and
 * priorContext() share the byte-limited cuts of utf8Prefix() and utf8Suffix(). The only shared
 * data are constant tables.
 */
#include "routedchat/RoutedChatPolicy.h"

#include "platform/UserCharacters.h"
#include "routedchat/RoutedChatError.h"

#include <QtCore/QStringList>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// In UTF-8 bytes: a text of 224 bytes passes whole, one of 225 is cut.
constexpr qsizetype excerptThreshold = 225;
constexpr qsizetype excerptHead = 109;
// Head and tail together, without the separator. The separator's ellipsis and two line breaks take
// 5 bytes, so an excerpt has at most 219 + 5 = 224, just under the threshold.
constexpr qsizetype excerptTotal = 219;
constexpr qsizetype priorLimit = 56;
constexpr int examinedCharacters = 220;
// Compared with a strict "less than": scores of 0.50 and 0.40 are close, 0.55 and 0.30 are not.
constexpr double closeMargin = 0.12;

// All in folded form: lower case, without diacritics.
const QStringList &policyCodeTerms()
{
    static const QStringList terms = {
        u"swiftui"_s,  u"python"_s,   u"javascript"_s, u"typescript"_s,  u"sql"_s,
        u"node.js"_s,  u"debug"_s,    u"bug"_s,        u"endpoint"_s,    u"api"_s,
        u"code"_s,     u"coding"_s,   u"programming"_s, u"programmation"_s, u"composant"_s,
        u"function"_s, u"fonction"_s, u"script"_s,     u"react"_s,
    };
    return terms;
}

// Terms of several words are searched in the folded text itself, not in the word list, so they
// match only with the same single space or hyphen as here.
const QStringList &policyAnalysisTerms()
{
    static const QStringList terms = {
        u"plan strategique"_s, u"strategic plan"_s, u"strategie"_s,   u"strategy"_s,    u"risque"_s,
        u"risques"_s,          u"risk"_s,           u"risks"_s,       u"tradeoff"_s,    u"tradeoffs"_s,
        u"compromis"_s,        u"compare"_s,        u"comparer"_s,    u"comparaison"_s, u"comparison"_s,
        u"comparing"_s,        u"analyse"_s,        u"analyser"_s,    u"analysez"_s,    u"analysis"_s,
        u"analyze"_s,          u"analyzing"_s,      u"probabilite"_s, u"probability"_s, u"calculate"_s,
        u"calculation"_s,      u"calcul"_s,         u"churn"_s,       u"growth"_s,      u"croissance"_s,
        u"pourcentage"_s,      u"%"_s,              u"multi-step"_s,  u"plusieurs etapes"_s,
    };
    return terms;
}

const QStringList &policyTranslationTerms()
{
    static const QStringList terms = {u"traduis"_s, u"traduire"_s, u"traduction"_s, u"translate"_s,
                                      u"translation"_s};
    return terms;
}

// Function-local statics: built once, safely against concurrent first use.
const QSet<QString> &policyBriefConversation()
{
    // Looked up with the words of the request joined by single spaces, so entries carry no
    // punctuation: "T'es là ?" arrives as "t es la". An entry with an apostrophe or an accent
    // could not match.
    static const QSet<QString> messages = {
        u"tu es la"_s,     u"tu est la"_s,           u"es tu la"_s,            u"vous etes la"_s,
        u"t es la"_s,      u"est ce que tu es la"_s, u"est ce que tu est la"_s, u"tu m entends"_s,
        u"are you there"_s, u"you there"_s,          u"can you hear me"_s,     u"salut"_s,
        u"bonjour"_s,      u"coucou"_s,              u"hello"_s,               u"hi"_s,
        u"hey"_s,          u"merci"_s,               u"thanks"_s,              u"thank you"_s,
        u"ok"_s,           u"oui"_s,                 u"yes"_s,
    };
    return messages;
}

const QSet<QString> &policyClarificationOpeners()
{
    // Compared with the first word alone, so each entry must be a single folded word.
    static const QSet<QString> openers = {u"euh"_s, u"heuu"_s, u"heu"_s, u"hein"_s, u"pardon"_s, u"hmm"_s};
    return openers;
}

qsizetype policyUtf8Length(char32_t scalar)
{
    if (scalar < 0x80)
        return 1;
    if (scalar < 0x800)
        return 2;
    if (scalar < 0x10000)
        return 3;
    return 4;
}

// The scalar that starts at `index`, and how many UTF-16 units it takes. A lone surrogate counts
// as one scalar (it becomes a 3-byte replacement character in UTF-8).
std::pair<char32_t, qsizetype> policyScalarAt(const QString &text, qsizetype index)
{
    // `index` must lie inside the text. The size test keeps a high surrogate in the last position
    // from reading beyond the end.
    const QChar unit = text.at(index);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(index + 1)), 2};
    return {unit.unicode(), 1};
}

// The backward twin of policyScalarAt(): `end` is one past the scalar wanted and must be at least
// 1.
std::pair<char32_t, qsizetype> policyScalarBefore(const QString &text, qsizetype end)
{
    const QChar unit = text.at(end - 1);
    if (unit.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate())
        return {QChar::surrogateToUcs4(text.at(end - 2), unit), 2};
    return {unit.unicode(), 1};
}

// Case folding after canonical decomposition, with the non-spacing marks dropped: "Stratégie"
// becomes "strategie".
QString policyFolded(const QString &text)
{
    // A precomposed "é" is a letter, not a mark. Only decomposition splits off the accent so that
    // the loop can drop it.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (qsizetype index = 0; index < decomposed.size();) {
        const auto [scalar, units] = policyScalarAt(decomposed, index);
        if (QChar::category(scalar) != QChar::Mark_NonSpacing)
            stripped.append(QStringView(decomposed).mid(index, units));
        index += units;
    }
    return stripped.toCaseFolded();
}

bool policyIsLetter(char32_t scalar)
{
    return QChar::isLetter(scalar);
}

// The words of a folded text: its runs of characters (grapheme clusters) whose first scalar is a
// letter or a number.
QStringList policyWords(const QString &folded)
{
    QStringList words;
    QString current;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, folded);
    qsizetype start = 0;
    while (start < folded.size()) {
        qsizetype end = finder.toNextBoundary();
        // Forces progress when the finder reports no further boundary (-1); otherwise `start`
        // would go backwards and the loop might not end.
        if (end <= start)
            end = folded.size();
        const char32_t scalar = policyScalarAt(folded, start).first;
        if (QChar::isLetterOrNumber(scalar)) {
            current.append(QStringView(folded).mid(start, end - start));
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
        start = end;
    }
    // The loop stores a word only when a separator follows, so one that runs to the end of the
    // text is added here.
    if (!current.isEmpty())
        words.append(current);
    return words;
}

// Only the first occurrence counts: inside a longer word it makes the term absent.
bool policyTermPresent(const QString &folded, const QString &term)
{
    const qsizetype at = folded.indexOf(term);
    if (at < 0)
        return false;
    // Only neighbouring letters rule a match out; digits and punctuation do not. "%" is therefore
    // found in "20%" and "python" in "python3". The test for a position above 0 also meets the
    // precondition of policyScalarBefore().
    if (at > 0 && policyIsLetter(policyScalarBefore(folded, at).first))
        return false;
    const qsizetype after = at + term.size();
    if (after < folded.size() && policyIsLetter(policyScalarAt(folded, after).first))
        return false;
    return true;
}

bool policyMatches(const QString &folded, const QStringList &terms)
{
    return std::any_of(terms.begin(), terms.end(),
                       [&](const QString &term) { return policyTermPresent(folded, term); });
}

QString policyLabel(RoutedTask task)
{
    switch (task) {
    case RoutedTask::economical:
        return QStringLiteral("Simple");
    case RoutedTask::reasoning:
        return QStringLiteral("Analysis");
    case RoutedTask::coding:
        return QStringLiteral("Code");
    case RoutedTask::unclear:
        return QStringLiteral("Unclear");
    }
    return {};
}

const QString &policyRoutineSentence()
{
    static const QString sentence = u"The request looks routine. Your economical chat model is selected."_s;
    return sentence;
}

const QString &policySoftwareSentence()
{
    static const QString sentence = u"The request concerns software or debugging. Your code model is selected."_s;
    return sentence;
}

} // namespace

QString RoutedChatPolicy::utf8Prefix(const QString &text, qsizetype limit)
{
    // Adds whole scalars until the next one would pass the limit, so the result can be shorter
    // than allowed: "aé" with a limit of 2 gives "a", as "é" needs two more bytes. A limit of zero
    // or less gives an empty text.
    qsizetype bytes = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        const auto [scalar, units] = policyScalarAt(text, index);
        if (bytes + policyUtf8Length(scalar) > limit)
            break;
        bytes += policyUtf8Length(scalar);
        index += units;
    }
    return text.first(index);
}

QString RoutedChatPolicy::utf8Suffix(const QString &text, qsizetype limit)
{
    // The same walk from the end. It stops at the first scalar that does not fit, so the result is
    // an unbroken tail of the text.
    qsizetype bytes = 0;
    qsizetype end = text.size();
    while (end > 0) {
        const auto [scalar, units] = policyScalarBefore(text, end);
        if (bytes + policyUtf8Length(scalar) > limit)
            break;
        bytes += policyUtf8Length(scalar);
        end -= units;
    }
    return text.sliced(end);
}

std::pair<QString, bool> RoutedChatPolicy::excerpt(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Only the first 225 bytes decide whether to cut, so a long request is not encoded whole.
    const QString head225 = utf8Prefix(trimmed, excerptThreshold);
    // Equal sizes mean that nothing was left out of the prefix, so the text has at most 225 bytes;
    // the byte count then excludes exactly 225.
    if (head225.size() == trimmed.size() && head225.toUtf8().size() < excerptThreshold)
        return {trimmed, false};
    const QString head = utf8Prefix(trimmed, excerptHead);
    // The tail gets what the head really used, not a fixed share: if a two-byte letter does not
    // fit and the head stops at 108 bytes, the tail may take 111. Head and tail cannot overlap,
    // since together they have at most 219 bytes of a text of 225 or more.
    const QString tail = utf8Suffix(trimmed, excerptTotal - head.toUtf8().size());
    return {head + QStringLiteral("\n\u2026\n") + tail, true};
}

std::optional<QString> RoutedChatPolicy::priorContext(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Not empty here, as the first scalar takes at most 4 of the 56 bytes.
    return utf8Prefix(trimmed, priorLimit);
}

// The checks of steps 1 to 3 must stay ahead of the rest: the later steps dereference the
// decision's optional values and use the mapping without testing them again.
RoutedSelection RoutedChatPolicy::select(const RoutedDecision &decision, const RoutedModelMapping &mapping,
                                         const QSet<QString> &availableModelIDs, const QString &prompt,
                                         bool excerpted)
{
    // 1. Only a complete, well-formed decision of the local ONNX classifier is trusted.
    if (decision.status != QLatin1String("ok") || decision.providerId != QStringLiteral("onnx") || !decision.route
        || !decision.probabilities || !decision.routerModel || decision.routerModel->isEmpty())
        throw RoutedChatError::routerUnavailable(decision.reason.value_or(QStringLiteral("invalid-decision")));

    // 2. The coding model may be either of the others; Simple and Analysis must differ.
    if (mapping.economical.isEmpty() || mapping.reasoning.isEmpty() || mapping.coding.isEmpty()
        || mapping.economical == mapping.reasoning || !availableModelIDs.contains(mapping.economical)
        || !availableModelIDs.contains(mapping.reasoning) || !availableModelIDs.contains(mapping.coding))
        throw RoutedChatError(RoutedChatError::Kind::invalidModelMapping);

    // 3. Exactly the three routable kinds, each a probability.
    const QMap<QString, double> &scores = *decision.probabilities;
    const QStringList expectedKeys = {u"coding"_s, u"economical"_s, u"reasoning"_s}; // QMap keys are sorted
    // Written as a negated range so that NaN is refused too: comparisons with NaN are false, and
    // "below 0 or above 1" would let it through to the sort. The sum of the scores is not checked.
    if (scores.keys() != expectedKeys
        || std::any_of(scores.begin(), scores.end(), [](double score) { return !(score >= 0.0 && score <= 1.0); }))
        throw RoutedChatError::routerUnavailable(QStringLiteral("incomplete-distribution"));

    // 4. The margin between the two best scores.
    QList<double> sorted = scores.values();
    // Largest first, so the margin is the lead of the best score: 0.48, 0.40 and 0.12 give 0.08,
    // which counts as close.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    std::optional<double> margin;
    if (sorted.size() >= 2)
        margin = sorted[0] - sorted[1];
    const bool close = !margin || *margin < closeMargin;

    // 5–8. The word rules look at the start of the request only.
    const QString folded = policyFolded(platform::UserCharacters::first(prompt, examinedCharacters));
    const QStringList words = policyWords(folded);
    const qsizetype wordCount = words.size();
    const bool software = policyMatches(folded, policyCodeTerms());
    const bool analysis = policyMatches(folded, policyAnalysisTerms());
    // The word count covers only the examined start, so the two length tests bound the whole
    // prompt. UTF-8 never has fewer bytes than UTF-16 has units, so the cheap size test spares
    // encoding a long prompt. The byte test is the stricter one: 100 times "é" is 100 units but
    // 200 bytes, and not short.
    const bool isShort = !excerpted && wordCount <= 24 && prompt.size() <= 160 && prompt.toUtf8().size() <= 160;
    // An analysis term cancels the translation rule, so "Translate this risk analysis" is not sent
    // to the economical model on that ground.
    const bool translation = isShort && !analysis && policyMatches(folded, policyTranslationTerms());
    // Either the whole message is a known phrase, or a message of up to four words starts with a
    // hesitation, such as "Euh, quoi ?". The test for more than zero words must precede
    // words.first(), which needs a non-empty list.
    const bool brief = !excerpted && !analysis
                    && ((wordCount <= 7 && policyBriefConversation().contains(words.join(QLatin1Char(' '))))
                        || (wordCount <= 4 && wordCount > 0 && policyClarificationOpeners().contains(words.first())));
    // Includes a request without any word, such as one of punctuation only.
    const bool thin = wordCount < 4;

    // 9–11. The first rule that applies decides, with its sentence.
    const RoutedTask route = *decision.route;
    const QString proposed = QStringLiteral("ONNX proposed ") + policyLabel(route);
    RoutedTask task;
    QString explanation;
    // The order of the branches settles overlaps. "Translate this python code" is also a short
    // translation but goes to the code model, and "hello" is also thin but counts as brief. These
    // three word rules also win over close scores.
    if (software) {
        task = RoutedTask::coding;
        explanation = route == RoutedTask::coding
                        ? policySoftwareSentence()
                        : proposed + u", but the request includes software terms. Your code model is selected."_s;
    } else if (translation) {
        task = RoutedTask::economical;
        explanation = route == RoutedTask::economical
                        ? policyRoutineSentence()
                        : proposed + u", but this is a short translation. Your economical model is selected."_s;
    } else if (brief) {
        task = RoutedTask::economical;
        explanation = route == RoutedTask::economical
                        ? policyRoutineSentence()
                        : proposed
                              + u", but this is a brief conversational message. Your economical model is selected."_s;
    } else if (thin || close) {
        // Unclear has no model of its own; the selection below gives it the reasoning model.
        task = RoutedTask::unclear;
        explanation = u"The request lacks context or local scores are close. Your analysis model is selected."_s;
    } else {
        // Reached only with at least four words, a margin of 0.12 or more and no word rule that
        // applied, so the classifier's route stands except in the case below.
        switch (route) {
        case RoutedTask::economical:
            // An analysis term moves only an economical proposal: "Compare these two phone plans"
            // goes to the analysis model. A coding proposal keeps its route despite such a term.
            if (analysis) {
                task = RoutedTask::reasoning;
                explanation = u"ONNX proposed Simple, but the request includes analysis, calculation or planning. "
                              u"Your analysis model is selected."_s;
            } else {
                task = RoutedTask::economical;
                explanation = policyRoutineSentence();
            }
            break;
        case RoutedTask::reasoning:
            task = RoutedTask::reasoning;
            explanation = u"The request appears to need several reasoning steps. Your analysis model is selected."_s;
            break;
        case RoutedTask::coding:
            task = RoutedTask::coding;
            explanation = policySoftwareSentence();
            break;
        case RoutedTask::unclear:
            task = RoutedTask::unclear;
            explanation = u"The router lacks enough context. Your analysis model is selected conservatively."_s;
            break;
        }
    }

    RoutedSelection selection;
    selection.routerTask = route;
    selection.task = task;
    // Reasoning and unclear share the last branch.
    selection.modelID = task == RoutedTask::economical ? mapping.economical
                      : task == RoutedTask::coding     ? mapping.coding
                                                       : mapping.reasoning;
    selection.explanation = explanation;
    selection.routeMargin = margin;
    // Follows the final task, not the margin: a request with close scores and a software term is
    // not marked ambiguous.
    selection.wasAmbiguous = task == RoutedTask::unclear;
    selection.excerpted = excerpted;
    selection.routerModel = *decision.routerModel;
    selection.probabilities = scores;
    return selection;
}
