/*
 * Finds the reply, model, token counts and failure signs in the text an agent run printed, trying
 * its JSON first and plain wording second. The reply, model and usage readers go through
 * envelope(), which accepts the text only when the whole of it is one object. replyFromEnvelope()
 * serves the reply, timeout and failure checks alike, so a change in its key order shifts all of
 * them. No results are kept between calls; the text is parsed afresh by whichever function needs
 * it. The failure check and the friendly text ask answeredEnvelope() before they search for
 * timeout phrases, because a good answer may contain such phrases.
 */
#include "chat/AgentReplyReader.h"

#include "engine/InstallerEngine.h"
#include "maintenance/OpenClawRecoveryDiagnostic.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/OpenClawSchemaMismatch.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cmath>
#include <limits>

namespace {

// Colour codes between the characters would break both the JSON parse and the phrase searches, so
// text passes through here before either.
QString clean(const QString &raw)
{
    return InstallerEngine::withoutColourCodes(raw);
}

// The envelope: the whole clean text as one JSON object, or none.
std::optional<QJsonObject> envelope(const QString &raw)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(clean(raw).toUtf8(), &error);
    // Anything but white space before or after the object is a parse error, so a log line ahead of
    // the JSON gives none and the callers fall back to plain text. A top-level array gives none as
    // well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The order of `keys` is the priority. Values that are blank or not strings are passed over: with
// {"reply": " ", "text": "Hi "} and the keys reply, text the result is "Hi".
std::optional<QString> firstText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed();
    }
    return std::nullopt;
}

// Goes from the most specific place to the least: the final texts in `result`, the same under its
// `meta`, the payloads, the general names in `result`, those names at the top level, and last the
// summary. A general name such as "message" must stay behind the final texts, or it would hide
// them.
std::optional<QString> replyFromEnvelope(const QJsonObject &object)
{
    static const auto names = {"reply", "text", "message", "content", "output"};
    const QJsonValue resultValue = object.value(QLatin1String("result"));
    if (resultValue.isObject()) {
        const QJsonObject result = resultValue.toObject();
        if (auto text = firstText(result, {"finalAssistantVisibleText", "finalAssistantRawText"}))
            return text;
        // The real tool keeps its final texts under meta as well.
        const QJsonObject meta = result.value(QLatin1String("meta")).toObject();
        if (auto text = firstText(meta, {"finalAssistantVisibleText", "finalAssistantRawText"}))
            return text;
        const QJsonValue payloads = result.value(QLatin1String("payloads"));
        if (payloads.isArray()) {
            const QJsonArray array = payloads.toArray();
            // One element that is not an object rules out the whole array. An empty array passes
            // this test, but the loop then finds nothing and the search goes on.
            const bool allObjects = std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isObject(); });
            if (allObjects) {
                for (const QJsonValue &payload : array) {
                    const QJsonValue text = payload.toObject().value(QLatin1String("text"));
                    // The first payload with text wins; the texts of later payloads are not joined
                    // to it.
                    if (text.isString() && !text.toString().trimmed().isEmpty())
                        return text.toString().trimmed();
                }
            }
        }
        if (auto text = firstText(result, names))
            return text;
    }
    if (auto text = firstText(object, names))
        return text;
    // A run that timed out can carry a summary too, and it is returned here without a look at the
    // status. A caller that needs a real answer must check the status itself, as
    // answeredEnvelope() does.
    return firstText(object, {"summary"});
}

// Takes JSON numbers and whole decimal strings. The number 12.9 counts as 12, while the string
// "12.9" is none; signs are accepted, so negative values pass through.
std::optional<qint64> countFrom(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Not a count: infinite, or beyond what a 64-bit count holds.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        // The bound above lies just under the qint64 limit of about 9.223e18. Without it this
        // conversion would be undefined for larger doubles.
        return qint64(std::trunc(number));
    }
    if (value.isString()) {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = value.toString();
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        bool ok = false;
        // The pattern does not limit the length, so a string of 30 digits gets this far; the
        // overflow clears `ok` and the result is none.
        const qint64 number = text.toLongLong(&ok);
        return ok ? std::optional(number) : std::nullopt;
    }
    return std::nullopt;
}

// Searches depth first, but looks at all keys of an object before entering its values: {"a":
// {"inputTokens": 5}, "inputTokens": 9} gives 9. `keys` must be in lower case, since the object's
// keys are lowered before the comparison.
std::optional<qint64> searchCount(const QJsonValue &value, const QStringList &keys)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A matching key with an unusable value does not end the search: {"inputTokens":
            // "n/a", "prompt_tokens": 7} still gives 7.
            if (keys.contains(it.key().toLower()))
                if (auto count = countFrom(it.value()))
                    return count;
        }
        // The first branch that yields a count wins, even when a later branch holds one nearer the
        // top.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (auto count = searchCount(it.value(), keys))
                return count;
        return std::nullopt;
    }
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            if (auto count = searchCount(element, keys))
                return count;
    }
    return std::nullopt;
}

// `pattern` must have the number as its first capture group. The first match in the text decides,
// and a number that does not fit gives none rather than a try at the next match.
std::optional<qint64> expressionCount(const QString &text, const QString &pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Underscores group digits here, so "1_024" is read as 1024. A capture of underscores alone
    // leaves nothing to convert and gives none.
    const qint64 number = match.captured(1).remove(QLatin1Char('_')).toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// Compares the whole reply, so an answer that merely quotes the phrase in a longer sentence is not
// taken for a failure.
bool isLLMRequestFailed(const QString &reply)
{
    const QString lowered = reply.trimmed().toLower();
    return lowered == QLatin1String("llm request failed") || lowered == QLatin1String("llm request failed.");
}

// The envelope's own outcome when it names one other than "ok": the tool reports "error",
// "timeout" or "in_flight" there, with a summary that is no answer.
std::optional<QString> envelopeStatusOtherThanOK(const QJsonObject &object)
{
    // An absent status, or one that is not a string, raises no objection, so an envelope without
    // the field can still count as answered.
    const QJsonValue status = object.value(QLatin1String("status"));
    if (!status.isString())
        return std::nullopt;
    const QString outcome = status.toString().trimmed().toLower();
    if (outcome == QLatin1String("ok"))
        return std::nullopt;
    return outcome;
}

// A run that exited 0 with one envelope that is not a failure and carries a reply: that reply is the
// answer, whatever it says about time-outs.
bool answeredEnvelope(const QString &raw)
{
    const auto object = envelope(raw);
    if (!object)
        return false;
    const QJsonValue ok = object->value(QLatin1String("ok"));
    // `ok: false` alone is not enough; an `error` key must be there too.
    // agentResponseIndicatesFailure() applies the same pair of conditions, and the two should
    // change together.
    if (ok.isBool() && !ok.toBool() && object->contains(QLatin1String("error")))
        return false;
    if (envelopeStatusOtherThanOK(*object))
        return false;
    const std::optional<QString> reply = replyFromEnvelope(*object);
    return reply && !isLLMRequestFailed(*reply);
}

// The comparison respects case, so the caller lowers the text first and the phrases have to be
// written in lower case.
bool containsAny(const QString &text, std::initializer_list<const char *> phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [&](const char *p) { return text.contains(QLatin1String(p)); });
}

} // namespace

QString AgentReplyReader::extractAgentReply(const QString &raw)
{
    const QString text = clean(raw).trimmed();
    // An envelope without a usable text is shown as its own JSON: "{}" comes back as "{}", not as
    // the sentence for an empty response.
    if (const auto object = envelope(raw))
        return replyFromEnvelope(*object).value_or(text);
    return text.isEmpty() ? QStringLiteral("No response from OpenClaw.") : text;
}

std::optional<QString> AgentReplyReader::extractAgentRuntimeModel(const QString &raw)
{
    const auto object = envelope(raw);
    if (!object)
        return std::nullopt;
    // toObject() gives an empty object for a missing or wrongly typed value, so the chain can be
    // followed to its end before the types are checked.
    const QJsonValue result = object->value(QLatin1String("result"));
    const QJsonValue meta = result.toObject().value(QLatin1String("meta"));
    const QJsonValue agentMeta = meta.toObject().value(QLatin1String("agentMeta"));
    if (!result.isObject() || !meta.isObject() || !agentMeta.isObject())
        return std::nullopt;
    const QString provider = agentMeta.toObject().value(QLatin1String("provider")).toString().trimmed();
    const QString model = agentMeta.toObject().value(QLatin1String("model")).toString().trimmed();
    if (!provider.isEmpty() && !model.isEmpty())
        return provider + QLatin1Char('/') + model;
    if (!provider.isEmpty())
        return provider;
    if (!model.isEmpty())
        return model;
    return std::nullopt;
}

// Fills each count on its own, from the exact path, then the key search, then the wording. The
// three may therefore come from different places, and a missing total is not worked out from input
// and output.
AgentReplyReader::Usage AgentReplyReader::extractAgentUsage(const QString &raw)
{
    const QString text = clean(raw);
    Usage usage;
    if (const auto object = envelope(raw)) {
        // The real tool's own counts come first; the key sets find other shapes.
        const QJsonObject counts = object->value(QLatin1String("result")).toObject().value(QLatin1String("meta"))
                                       .toObject().value(QLatin1String("agentMeta")).toObject()
                                       .value(QLatin1String("usage")).toObject();
        // Only JSON numbers are accepted at the exact path; a count given as a string there is
        // left to the later steps.
        auto direct = [&](const char *key) -> std::optional<qint64> {
            const QJsonValue value = counts.value(QLatin1String(key));
            return value.isDouble() ? countFrom(value) : std::nullopt;
        };
        usage.input = direct("input");
        usage.output = direct("output");
        usage.total = direct("total");
        // This search covers the whole envelope, not just `result`. Spellings such as
        // "inputTokens" match because the keys are lowered.
        if (!usage.input)
            usage.input = searchCount(*object, {QStringLiteral("inputtokens"), QStringLiteral("input_tokens"),
                                                QStringLiteral("prompttokens"), QStringLiteral("prompt_tokens")});
        if (!usage.output)
            usage.output = searchCount(*object, {QStringLiteral("outputtokens"), QStringLiteral("output_tokens"),
                                                 QStringLiteral("completiontokens"), QStringLiteral("completion_tokens")});
        if (!usage.total)
            usage.total = searchCount(*object, {QStringLiteral("totaltokens"), QStringLiteral("total_tokens")});
    }
    // Meant for plain lines such as "prompt tokens: 1_024", but it also runs when an envelope gave
    // no count. A quoted JSON key does not match, because its closing quote stands before the
    // colon.
    if (!usage.input)
        usage.input = expressionCount(text, QStringLiteral("(?:prompt|input|text)\\s*(?:tokens)?\\s*[=:]\\s*([0-9_]+)"));
    if (!usage.output)
        usage.output = expressionCount(
            text, QStringLiteral("(?:completion|output|predicted)\\s*(?:tokens)?\\s*[=:]\\s*([0-9_]+)"));
    // A total needs the word "total": "prompt tokens = 1_024" is an input count, not a total.
    if (!usage.total)
        usage.total = expressionCount(text, QStringLiteral("total\\s*(?:tokens)?\\s*[=:]\\s*([0-9_]+)"));
    return usage;
}

// Joins the known parts with bullets, for example "12.3s • limit 60s • thinking low • in 1024t •
// out 88t • total 1112t". Unknown parts are left out.
QString AgentReplyReader::extractAgentMetrics(const QString &raw, double elapsedSeconds,
                                              std::optional<int> timeoutSeconds, const std::optional<QString> &thinking)
{
    QStringList parts = {QString::asprintf("%.1fs", elapsedSeconds)};
    if (timeoutSeconds)
        parts << QStringLiteral("limit %1s").arg(*timeoutSeconds);
    if (thinking && !thinking->isEmpty())
        parts << QStringLiteral("thinking ") + *thinking;
    const Usage usage = extractAgentUsage(raw);
    if (usage.input)
        parts << QStringLiteral("in %1t").arg(*usage.input);
    if (usage.output)
        parts << QStringLiteral("out %1t").arg(*usage.output);
    // "tokens n/a" appears only when all three counts are missing; with an input count and no
    // total, the line simply ends after the count.
    if (usage.total)
        parts << QStringLiteral("total %1t").arg(*usage.total);
    else if (!usage.input && !usage.output)
        parts << QStringLiteral("tokens n/a");
    return parts.join(QStringLiteral(" \u2022 "));
}

// Judges wording without asking whether the run answered, so an answer about a "request timed out"
// message gives true. Callers that must tell the two apart check answeredEnvelope() first.
bool AgentReplyReader::agentResponseIndicatesTimeout(const QString &raw)
{
    if (isLLMRequestFailed(extractAgentReply(raw)))
        return true;
    if (const auto object = envelope(raw); object && envelopeStatusOtherThanOK(*object) == QLatin1String("timeout"))
        return true;
    const QString lowered = clean(raw).toLower();
    if (containsAny(lowered, {"request timed out before a response was generated", "request timed out",
                              "deadline exceeded", "embedded run timeout"}))
        return true;
    // An aborted request counts as a timeout only when a stop reason is printed along with it;
    // prose about an aborted request is not enough.
    return lowered.contains(QLatin1String("stopreason")) && lowered.contains(QLatin1String("aborted"))
        && lowered.contains(QLatin1String("request was aborted"));
}

// The order of the checks decides: exit status, then an error stated in the JSON, then a usable
// answer, and only then the wording.
bool AgentReplyReader::agentResponseIndicatesFailure(int exitCode, const QString &raw)
{
    if (exitCode != 0)
        return true;
    bool failedEnvelope = false;
    // This takes the JSON data the engine picks out, not envelope(). Data that is an array becomes
    // an empty object and reports no failure.
    if (const auto data = InstallerEngine::firstJSONData(raw)) {
        const QJsonObject object = QJsonDocument::fromJson(*data).object();
        const QJsonValue ok = object.value(QLatin1String("ok"));
        failedEnvelope = (ok.isBool() && !ok.toBool() && object.contains(QLatin1String("error")))
                         || envelopeStatusOtherThanOK(object).has_value();
    }
    if (failedEnvelope)
        return true;
    // A successful envelope with an answer is an answer, even one about a request that timed out.
    if (answeredEnvelope(raw))
        return false;
    // Reached after exit 0 when no envelope holds an answer. Plain text, or an envelope without a
    // reply, is a failure here only if its wording says so.
    return agentResponseIndicatesTimeout(raw) || isLLMRequestFailed(extractAgentReply(raw));
}

bool AgentReplyReader::isUnsupportedThinkingLevelError(const QString &raw)
{
    const QString lowered = clean(raw).toLower();
    return lowered.contains(QLatin1String("thinking level")) && lowered.contains(QLatin1String("not supported"));
}

bool AgentReplyReader::isUnsupportedModelFlagError(const QString &raw)
{
    return clean(raw).toLower().contains(QLatin1String("unknown option '--model'"));
}

// Unlike the two checks above, this reads the raw text and respects case. The code is enough by
// itself; the sentence needs "Retry" beside it.
bool AgentReplyReader::isSessionChangedWhileStartingError(const QString &raw)
{
    return raw.contains(QLatin1String("SESSION_WORK_START_CHANGED"))
        || (raw.contains(QLatin1String("changed while starting work")) && raw.contains(QLatin1String("Retry")));
}

// The path must appear too, so a load failure of the plugin from another folder does not match.
bool AgentReplyReader::isBrokenGlobalWhatsAppPluginError(const QString &raw)
{
    return raw.contains(QLatin1String("plugin load failed: whatsapp"))
        && raw.contains(QLatin1String(".openclaw/extensions/whatsapp"));
}

std::optional<QString> AgentReplyReader::friendlyChatDiagnostic(const QString &text)
{
    const QString head = clean(OpenClawRuntimeMaintenance::primarySection(text));
    // These conditions are tested first and give none, so that a timeout phrase in the same text
    // cannot replace them with a misleading explanation.
    if (OpenClawSchemaMismatch::detect(head) || OpenClawRecoveryDiagnostic::hasInvalidConfiguration(head)
        || OpenClawRecoveryDiagnostic::needsAmbientAgentOwner(head))
        return std::nullopt;
    if (head.toLower().contains(QLatin1String("may still be running this turn")))
        return std::nullopt;
    // The answer check keeps a successful reply that discusses timeouts from being replaced by
    // this text.
    if (!answeredEnvelope(head) && agentResponseIndicatesTimeout(head))
        return QStringLiteral(
            "OpenClaw timed out before the selected model finished this run. The model is still selected, and "
            "Quillmere kept the current project files unchanged.\n\nUse the recovery action below to continue from "
            "the current workspace state. In Developer, Quillmere will inspect existing files first and will not "
            "intentionally repeat completed external API calls.");
    if (head.contains(QLatin1String("Model context window too small"))
        || head.contains(QLatin1String("context window too small"))) {
        static const QRegularExpression modelName(QStringLiteral("lmstudio/[^\\s;\"]+"));
        static const QRegularExpression context(QStringLiteral("ctx=[0-9]+"));
        const QRegularExpressionMatch modelMatch = modelName.match(head);
        const QRegularExpressionMatch contextMatch = context.match(head);
        const QString model = modelMatch.hasMatch() ? modelMatch.captured(0) : QStringLiteral("your local LM Studio model");
        // mid(4) drops "ctx=", so "ctx=8192" shows as 8192. When the text names no size, 4096 is
        // shown as a default and not as a measured value.
        const QString size = contextMatch.hasMatch() ? contextMatch.captured(0).mid(4) : QStringLiteral("4096");
        return QStringLiteral("Local mode is not ready yet. The selected model (") + model
             + QStringLiteral(") is loaded with a context window of ") + size
             + QStringLiteral(" tokens, but OpenClaw needs at least 16,000 tokens and works best at 32,000+.\n\nWhat to "
                              "do:\n1. Open LM Studio.\n2. Load a model with 16k/32k context, or increase Context "
                              "Length to 16384+ for this model.\n3. Reload the model/server.\n4. Come back here and "
                              "retry.\n\nFast workaround: switch back to Cloud LLM in the top-right toggle.");
    }
    if (head.contains(QLatin1String("required option '-m, --message <text>' not specified")))
        return QStringLiteral("I couldn\u2019t pass your message to OpenClaw correctly. I\u2019ve patched the chat sender "
                              "so messages are now handed off safely, including accents and apostrophes. Please retry "
                              "after updating Quillmere.");
    return std::nullopt;
}
