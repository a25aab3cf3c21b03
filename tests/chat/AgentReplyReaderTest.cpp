// The reply readers over the envelope shapes of `openclaw agent --json`, log lines around it,
// colour codes, and the failure and retry recognisers.
#include "chat/AgentReplyReader.h"
#include "chat/ChatRecoveryPlan.h"

#include "support/FakeTool.h"

#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace {

// The shape the 2026.9 tool prints for a finished turn.
const QString turn = uR"({"runId":"r1","status":"ok","result":{"payloads":[{"text":"Stub says hi","mediaUrl":null}],
"meta":{"durationMs":812,"finalAssistantVisibleText":"Stub says hi","agentMeta":{"sessionId":"s","provider":"lmstudio",
"model":"stub/qm-test","usage":{"input":31,"output":4,"total":35,"cacheRead":0}}}}})"_s;

// What the real 2026.9.6 tool printed for the chat's run (tests/realpeer/ChatTurnPeerTest.cpp
// makes the same runs).
QString recorded(const QString &name)
{
    // The name is the file's own under chat/, with its extension, so a new recording needs only a
    // new fixture and a call with its name.
    QFile file(fixturePath(u"chat/"_s + name));
    // A recording that cannot be opened reads as an empty string, so it shows up as failed text
    // and usage expectations rather than as a message about the file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(AgentReplyReader, ReadsWhatTheRealToolPrinted)
{
    // The recordings hold only what was printed. The exit status each reader gets is supplied by
    // the test: 0 for the finished turn, 1 for the two failed runs.
    const QString turnOutput = recorded(u"agent-turn-2026.9.6.json"_s);
    EXPECT_FALSE(AgentReplyReader::agentResponseIndicatesFailure(0, turnOutput));
    EXPECT_EQ(AgentReplyReader::extractAgentReply(turnOutput), u"Stub reply from the Quillmere test model."_s);
    EXPECT_EQ(AgentReplyReader::extractAgentRuntimeModel(turnOutput), u"lmstudio/stub/qm-test"_s);
    // The fields are input, output and total, here 42 + 7 = 49.
    EXPECT_EQ(AgentReplyReader::extractAgentUsage(turnOutput), (AgentReplyReader::Usage{42, 7, 49}));

    const QString refused = recorded(u"agent-thinking-refused-2026.9.6.txt"_s);
    EXPECT_TRUE(AgentReplyReader::agentResponseIndicatesFailure(1, refused));
    EXPECT_TRUE(AgentReplyReader::isUnsupportedThinkingLevelError(refused));
    // The two option complaints must stay apart: a refused thinking level is not to be read as a
    // refused --model.
    EXPECT_FALSE(AgentReplyReader::isUnsupportedModelFlagError(refused));

    // With the gateway down the tool cannot tell whether the turn ran.
    const QString down = recorded(u"agent-gateway-down-2026.9.6.txt"_s);
    EXPECT_TRUE(AgentReplyReader::agentResponseIndicatesFailure(1, down));
    // No value means there is no replacement wording for this text. The doubt about delivery is
    // carried by the recovery plan's kind instead.
    EXPECT_EQ(AgentReplyReader::friendlyChatDiagnostic(down), std::nullopt);
    EXPECT_EQ(ChatRecoveryPlan::classify(down).kind, ChatRecoveryKind::deliveryUnknown);
}

// Fixes the order in which the fields are tried, the trimming of the chosen text, and what comes
// back when none of them holds text.
TEST(AgentReplyReader, ReadsTheReplyFromTheFirstTextThatHasOne)
{
    // The escape character that opens a terminal colour code. The last row consists of two such
    // codes and blanks, which leaves nothing to show.
    const QString esc = QString(QChar(0x1b));
    // Each row is raw output and expected reply. Blank text is passed over, so "  " gives way to
    // "Hi", and a number as text gives way to "M". A payload list holding a non-object (3) is
    // dropped whole, even its good "x", so "O" answers. With no known field, or with a log line
    // ahead of the JSON, the output comes back as it is.
    const QList<std::pair<QString, QString>> cases = {
        {turn, u"Stub says hi"_s},
        {uR"({"result":{"finalAssistantVisibleText":"  ","finalAssistantRawText":"Hi"}})"_s, u"Hi"_s},
        {uR"({"result":{"meta":{"finalAssistantRawText":"Raw"},"reply":"later"}})"_s, u"Raw"_s},
        {uR"({"result":{"payloads":[{"text":""},{"text":"  B "}]}})"_s, u"B"_s},
        {uR"({"result":{"payloads":[{"text":"x"},3],"output":"O"}})"_s, u"O"_s},
        {uR"({"text":7,"message":"M"})"_s, u"M"_s},
        {uR"({"summary":"S"})"_s, u"S"_s},
        {uR"({"other":1})"_s, uR"({"other":1})"_s},
        {u"[agent] starting\n{\"result\":{\"reply\":\"R\"}}"_s, u"[agent] starting\n{\"result\":{\"reply\":\"R\"}}"_s},
        {esc + u"[2m"_s + esc + u"[0m  "_s, u"No response from OpenClaw."_s},
    };
    for (const auto &[raw, reply] : cases)
        EXPECT_EQ(AgentReplyReader::extractAgentReply(raw), reply) << raw.toStdString();
}

TEST(AgentReplyReader, ReadsModelUsageAndTheMetadataLine)
{
    // Provider and model are joined by a slash. The model name may hold one itself: "lmstudio" and
    // "stub/qm-test" give three segments, so only the first slash parts the two.
    EXPECT_EQ(AgentReplyReader::extractAgentRuntimeModel(turn), u"lmstudio/stub/qm-test"_s);
    // Without a provider the model stands alone, with its blanks trimmed and no leading slash.
    EXPECT_EQ(AgentReplyReader::extractAgentRuntimeModel(uR"({"result":{"meta":{"agentMeta":{"model":" m "}}}})"_s), u"m"_s);
    // The model is read only when the whole output is JSON, so one log line in front is enough to
    // lose it.
    EXPECT_EQ(AgentReplyReader::extractAgentRuntimeModel(u"log\n"_s + turn), std::nullopt);

    using U = AgentReplyReader::Usage;
    // Keys are found at depth and in either letter case, and a count may be a quoted number ("7").
    // 9.9 is cut to 9, and "x" leaves its field empty without spoiling the others. A missing total
    // is not summed from 12 and 7. Plain text works with a colon or an equals sign, and 1_024
    // reads as 1024.
    const QList<std::pair<QString, U>> usages = {
        {turn, U{31, 4, 35}},
        {uR"({"a":{"b":{"Input_Tokens":12,"output_tokens":"7"}}})"_s, U{12, 7, std::nullopt}},
        {uR"({"usage":{"prompt_tokens":"x","total_tokens":9.9}})"_s, U{std::nullopt, std::nullopt, 9}},
        {u"prompt tokens = 1_024"_s, U{1024, std::nullopt, std::nullopt}},
        {u"input: 5, completion tokens: 6, total tokens=11"_s, U{5, 6, 11}},
    };
    for (const auto &[raw, usage] : usages)
        EXPECT_EQ(AgentReplyReader::extractAgentUsage(raw), usage) << raw.toStdString();

    // The parts come in a fixed order, joined by bullets, and the seconds are rounded to one
    // decimal: 12.34 gives 12.3s.
    EXPECT_EQ(AgentReplyReader::extractAgentMetrics(u"input=1200 output=80 total=1280"_s, 12.34, 600, u"high"_s),
              u"12.3s \u2022 limit 600s \u2022 thinking high \u2022 in 1200t \u2022 out 80t \u2022 total 1280t"_s);
    // An absent limit, thinking level or total leaves its part out altogether, with no
    // placeholder.
    EXPECT_EQ(AgentReplyReader::extractAgentMetrics(uR"({"x":{"Input_Tokens":12,"output_tokens":"7"}})"_s, 1, {}, {}),
              u"1.0s \u2022 in 12t \u2022 out 7t"_s);
    // An empty thinking level counts as absent. The "tokens n/a" note appears when no count at all
    // was found, and 0.04 seconds rounds down to 0.0s.
    EXPECT_EQ(AgentReplyReader::extractAgentMetrics(u"nothing"_s, 0.04, std::nullopt, u""_s), u"0.0s \u2022 tokens n/a"_s);
}

TEST(AgentReplyReader, TellsFailuresAndTimeouts)
{
    // One output is put to both readers. They are independent: the exit status goes to the failure
    // reader alone, while a time-out is judged from the text.
    struct Case
    {
        int exit;
        QString raw;
        bool failure, timeout;
    };
    // A non-zero exit fails even a good envelope. With exit 0 the text decides: the "LLM request
    // failed" sentence counts in either letter case and also as the reply itself. An "ok":false
    // object counts between log lines when it has an error key, even a null one, but a bare
    // {"ok":false} does not. Status is compared without regard to case, so "OK" passes.
    const QList<Case> cases = {
        {0, turn, false, false},
        {1, turn, true, false},
        {0, u"llm request failed."_s, true, true},
        {0, uR"({"result":{"reply":"LLM request failed"}})"_s, true, true},
        {0, u"log line\n{\"ok\":false,\"error\":null}\nmore"_s, true, false},
        {0, u"{\"ok\":false}"_s, false, false},
        {0, u"Error: request timed out"_s, true, true},
        {0, u"stopReason aborted"_s, false, false},
        {0, u"stopReason: aborted (request was aborted)"_s, true, true},
        // The envelope's outcome decides even when the run exited 0: its summary is no answer.
        {0, uR"({"runId":"r1","status":"error","summary":"Model stub/missing is not available","error":{"message":"x"}})"_s,
         true, false},
        {0, uR"({"status":"timeout","summary":"completed","result":{"payloads":[{"text":"partial"}]}})"_s, true, true},
        {0, uR"({"status":"in_flight","summary":"already running"})"_s, true, false},
        {0, uR"({"status":"OK","result":{"payloads":[{"text":"fine"}]}})"_s, false, false},
        // An answer about a time-out is still an answer.
        {0, uR"({"result":{"payloads":[{"text":"Your request timed out because of DNS."}]}})"_s, false, true},
    };
    for (const Case &c : cases) {
        // The raw output is printed on a mismatch, as the rows have no names.
        EXPECT_EQ(AgentReplyReader::agentResponseIndicatesFailure(c.exit, c.raw), c.failure) << c.raw.toStdString();
        EXPECT_EQ(AgentReplyReader::agentResponseIndicatesTimeout(c.raw), c.timeout) << c.raw.toStdString();
    }
    // This picks the answer about DNS by its position, so that row has to stay last. It looks like
    // a time-out but must not be swapped for the time-out wording.
    EXPECT_EQ(AgentReplyReader::friendlyChatDiagnostic(cases.last().raw), std::nullopt);
}

// Each recogniser gets a genuine complaint, and three of them also a near miss, because a match on
// ordinary text would trigger the wrong recovery.
TEST(AgentReplyReader, RecognisesTheRetriedComplaints)
{
    EXPECT_TRUE(AgentReplyReader::isUnsupportedThinkingLevelError(
        u"Error: Thinking level \"medium\" is not supported for lmstudio/stub/qm-test"_s));
    // Naming a thinking level is not enough; the text must also say that it was refused.
    EXPECT_FALSE(AgentReplyReader::isUnsupportedThinkingLevelError(u"thinking level high"_s));
    EXPECT_TRUE(AgentReplyReader::isUnsupportedModelFlagError(u"error: Unknown option '--model'"_s));
    // As the tool's 2026.9.6 answers a turn whose session changed while it began.
    const QString changed = u"{\n  \"ok\": false,\n  \"error\": {\n    \"type\": \"cli_error\",\n    \"message\": "
                            u"\"Session \\\"agent:main:explicit:s-goal\\\" changed while starting work. Retry. | "
                            u"SESSION_WORK_START_CHANGED\"\n  }\n}\n[openclaw] The CLI command failed.\n"_s;
    // The complaint has to be found inside the JSON error, with its escaped quotes and a log line
    // after it, as well as in the plain sentence below.
    EXPECT_TRUE(AgentReplyReader::isSessionChangedWhileStartingError(changed));
    EXPECT_TRUE(AgentReplyReader::isSessionChangedWhileStartingError(
        u"Error: Session \"agent:main:main\" changed while starting work. Retry."_s));
    // A mere mention of a changed session does not count, since the turn may have failed later
    // than its start.
    EXPECT_FALSE(AgentReplyReader::isSessionChangedWhileStartingError(u"The session changed."_s));
    const QString plugin = u"plugin load failed: whatsapp (/Users/a/.openclaw/extensions/whatsapp/index.js)"_s;
    EXPECT_TRUE(AgentReplyReader::isBrokenGlobalWhatsAppPluginError(plugin));
    // The near miss lacks index.js at the end of the path and is capitalised differently.
    EXPECT_FALSE(AgentReplyReader::isBrokenGlobalWhatsAppPluginError(
        u"Plugin load failed: WhatsApp (/Users/a/.openclaw/extensions/whatsapp)"_s));
}

TEST(AgentReplyReader, ReplacesWellKnownFailuresWithPlainWords)
{
    EXPECT_TRUE(AgentReplyReader::friendlyChatDiagnostic(u"Error: request timed out"_s)
                    ->startsWith(u"OpenClaw timed out before the selected model finished this run."_s));
    // This text and the two after it all say "timed out", yet get no replacement. The schema
    // mismatch, the turn that may still be running and the already composed Gateway diagnostic
    // each take precedence over the time-out wording.
    EXPECT_EQ(AgentReplyReader::friendlyChatDiagnostic(u"uses newer schema version 9; build supports 7; timed out"_s),
              std::nullopt);
    EXPECT_EQ(AgentReplyReader::friendlyChatDiagnostic(u"timed out; may still be running this turn"_s), std::nullopt);
    EXPECT_EQ(AgentReplyReader::friendlyChatDiagnostic(u"odd\nQuillmere Gateway diagnostic:\nrequest timed out"_s),
              std::nullopt);
    // The model name ends at the semicolon, so "lmstudio/qwen;x" is shown as lmstudio/qwen, and
    // ctx=8192 supplies the window size.
    const auto local = AgentReplyReader::friendlyChatDiagnostic(u"Model context window too small (lmstudio/qwen;x) ctx=8192"_s);
    // Has to stop the test here, because the optional is dereferenced next.
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->startsWith(u"Local mode is not ready yet. The selected model (lmstudio/qwen) is loaded with a "
                                  u"context window of 8192 tokens"_s));
    // With neither a model nor a size in the text, the sentence falls back to a general name and
    // 4096 tokens.
    EXPECT_TRUE(AgentReplyReader::friendlyChatDiagnostic(u"context window too small"_s)
                    ->contains(u"(your local LM Studio model) is loaded with a context window of 4096 tokens"_s));
    // The whole sentence is compared, curly apostrophes included, so any rewording must be made
    // here too.
    EXPECT_EQ(AgentReplyReader::friendlyChatDiagnostic(u"required option '-m, --message <text>' not specified"_s),
              u"I couldn\u2019t pass your message to OpenClaw correctly. I\u2019ve patched the chat sender so messages "
              u"are now handed off safely, including accents and apostrophes. Please retry after updating Quillmere."_s);
}
