// Restoring the conversation store at start: 1,000 conversations of 20 ordinary messages, against
// parsing the same bytes with QJsonDocument alone. The restore reads every element, redacts every
// message text and writes the list back; it should take at most twice the parse.
#include "chat/ChatStore.h"

#include <QtCore/QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Ordinary chat turns about an OpenClaw setup: prose, a path, a time, a number, nothing to mask.
QString ordinaryMessage(int index)
{
    // The texts are fixed, so every run stores and parses the same words.
    static const QStringList sentences{
        QStringLiteral("Could you check whether the gateway is still running after the update?"),
        QStringLiteral("The gateway answered on port 18789 and the dashboard loads in about 2 seconds."),
        QStringLiteral("I moved the project to ~/Projects/site and renamed the folder."),
        QStringLiteral("Let's plan the release notes for Friday at 10:30, then review the open cards."),
        QStringLiteral("Sure. Here is a short summary of what changed since yesterday, in three points."),
        QStringLiteral("Restarting the service fixed it; the health check shows all seven items green."),
        QStringLiteral("Please write a friendly reply to the team thanking them for the quick fix."),
    };
    QString text;
    // Steps of 3 through 7 sentences never repeat one within a message: index 0 takes sentences 0,
    // 3 and 6, index 5 takes 5, 1 and 4. The index must not be negative, since it goes straight
    // into the list lookup.
    for (int part = 0; part < 3; ++part)
        text += sentences.at((index + part * 3) % sentences.size()) + QLatin1Char(' ');
    return text.trimmed();
}

QByteArray storedConversations(int sessions, int messagesPerSession)
{
    QList<ChatSession> list;
    for (int s = 0; s < sessions; ++s) {
        ChatSession session = ChatSession::fresh(QStringLiteral("Conversation ") + QString::number(s));
        // The list is emptied after creation so that each conversation holds exactly
        // messagesPerSession messages, whatever a fresh one starts with.
        session.messages.clear();
        for (int m = 0; m < messagesPerSession; ++m) {
            // Even positions are the user's and odd ones the assistant's, so 20 messages make ten
            // exchanges. Only the assistant's carry a model name.
            ChatMessage message = ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                    ordinaryMessage(s + m));
            if (m % 2)
                message.modelName = QStringLiteral("openrouter/openai/gpt-5.4-mini");
            session.messages.append(message);
        }
        // Each conversation is moved back by its index in minutes, so the times differ: number 999
        // goes back 59,940 seconds.
        session.updatedAt = session.updatedAt.addingSeconds(-s * 60.0);
        list.append(session);
    }
    // The store itself writes the sample and the raw value is read back, so the bytes have the
    // layout that the restore expects.
    auto preferences = platform::Preferences::makeInMemory();
    ChatStore::persistChatSessions(*preferences, list);
    return preferences->value(QString::fromLatin1(ChatStore::sessionsKey.name)).toByteArray();
}

const QByteArray &sampleStore()
{
    // Built once, on the first call, and shared by both benchmarks. Both ask for it before their
    // loops, so building it is never timed.
    static const QByteArray bytes = storedConversations(1000, 20);
    return bytes;
}

void parseStoredConversations(benchmark::State &state)
{
    const QByteArray &bytes = sampleStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void restoreStoredConversations(benchmark::State &state)
{
    const QByteArray &bytes = sampleStore();
    auto preferences = platform::Preferences::makeInMemory();
    const QString key = QString::fromLatin1(ChatStore::sessionsKey.name);
    for (auto _ : state) {
        state.PauseTiming();
        // The restore writes the list back under this key, so the original bytes are put in again
        // before each pass, with the clock stopped. Without this, later passes would read the
        // output of earlier ones.
        preferences->setValue(key, bytes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ChatStore::restoreChatSessions(*preferences, {}));
    }
    // Both benchmarks report the same byte count per pass, which makes their throughput directly
    // comparable.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(parseStoredConversations)->Unit(benchmark::kMillisecond);
BENCHMARK(restoreStoredConversations)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
