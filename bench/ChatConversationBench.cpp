// The chat's lists and gauge, read on every redraw: the transcript filter (kept between reads, and
// walked again after a change) and the context estimate over 1,000 and 10,000 messages, and the sidebar's two sorted lists over 100 and 1,000
// discussions. Ten times the items should cost at most 12× the time (15× for the sorted lists);
// typing one character costs the estimate the same at 1,000 and 10,000 messages (at most 1.5×).
// The state's share of a megabyte reply's append on the UI thread, beside coding the conversation
// for the store (a worker's job): the append stays far below the store.
#include "ApplicationBenchmarkMain.h"

#include "chat/ChatStore.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/TemporaryHome.h"

namespace {

// A conversation of tool reports, plain replies and questions, as long chats have them.
QList<ChatMessage> conversation(int count)
{
    static const QString texts[] = {
        QStringLiteral("Ran the command in the terminal; stdout shows the build finished without warnings."),
        QStringLiteral("Here is a short answer about the garden plan and what to plant next spring."),
        QStringLiteral("Could you look at the page and tell me what changed since yesterday?"),
        QStringLiteral("Sent the summary to the Telegram channel as asked."),
    };
    QList<ChatMessage> messages;
    messages.reserve(count);
    for (int index = 0; index < count; ++index) {
        ChatMessage message = ChatMessage::make(index % 3 == 2 ? QStringLiteral("user") : QStringLiteral("assistant"),
                                                texts[index % 4] + QString::number(index));
        message.pinned = index % 500 == 0;
        messages.append(message);
    }
    return messages;
}

struct Conversation
{
    explicit Conversation(int messages)
    {
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        state = std::make_unique<InstallerViewModel>(QStringList{QStringLiteral("Quillmere")});
        state->chat()->newChatProject();
        state->chat()->moveChatSession(state->chat()->activeChatSessionID(), state->chat()->chatProjects().first().id);
        state->chat()->setChatMessages(conversation(messages));
        state->chat()->setHiddenChatToolIDs({QStringLiteral("channels")});
        state->chat()->setChatInput(QStringLiteral("What next"));
    }
    TemporaryHome home;
    std::unique_ptr<InstallerViewModel> state;
};

// Measures one read of a state set up with the benchmark's number of items.
template <typename World, typename Read>
void measureReads(benchmark::State &run, Read read)
{
    World world(int(run.range(0)));
    for (auto _ : run)
        benchmark::DoNotOptimize(read(*world.state));
    run.SetComplexityN(run.range(0));
}

void visibleChatMessages(benchmark::State &run)
{
    measureReads<Conversation>(run, [](InstallerViewModel &state) { return state.chat()->visibleChatMessages(); });
}

// Each read after the filter changed walks the conversation, with every category already known.
void visibleChatMessagesAfterFilterChange(benchmark::State &run)
{
    Conversation chat(int(run.range(0)));
    const QSet<QString> filters[] = {{QStringLiteral("channels")}, {QStringLiteral("browser")}};
    int change = 0;
    benchmark::DoNotOptimize(chat.state->chat()->visibleChatMessages());
    for (auto _ : run) {
        chat.state->chat()->setHiddenChatToolIDs(filters[++change % 2]);
        benchmark::DoNotOptimize(chat.state->chat()->visibleChatMessages());
    }
    run.SetComplexityN(run.range(0));
}

void chatContextUsage(benchmark::State &run)
{
    measureReads<Conversation>(run, [](InstallerViewModel &state) { return state.chat()->chatContextUsage(); });
}

void chatContextUsageWhileTyping(benchmark::State &run)
{
    Conversation chat(int(run.range(0)));
    const QString typed[] = {QStringLiteral("What next?"), QStringLiteral("What next!")};
    int keystroke = 0;
    benchmark::DoNotOptimize(chat.state->chat()->chatContextUsage());
    for (auto _ : run) {
        chat.state->chat()->setChatInput(typed[++keystroke % 2]);
        benchmark::DoNotOptimize(chat.state->chat()->chatContextUsage());
    }
}

// A reply of a megabyte joining the conversation: the UI thread's share (the list and every view of
// it follow; the store is handed to a worker), beside coding the whole conversation for the store,
// which a UI thread that stored it itself would pay as well.
QString megabyteReply()
{
    QString reply;
    while (reply.size() < 1000000)
        reply += QStringLiteral("A line of the long reply with **bold** and `code` in it, number %1.\n\n").arg(reply.size());
    return reply;
}

void appendMegabyteReply(benchmark::State &run)
{
    Conversation chat(int(run.range(0)));
    const ChatMessage reply = ChatMessage::make(QStringLiteral("assistant"), megabyteReply());
    const QList<ChatMessage> start = chat.state->chat()->chatMessages();
    for (auto _ : run) {
        chat.state->chat()->appendChatMessage(reply, chat.state->chat()->activeChatSessionID());
        run.PauseTiming();
        chat.state->chat()->setChatMessages(start);
        run.ResumeTiming();
    }
}

void storeConversationWithMegabyteReply(benchmark::State &run)
{
    Conversation chat(int(run.range(0)));
    chat.state->chat()->appendChatMessage(ChatMessage::make(QStringLiteral("assistant"), megabyteReply()),
                                  chat.state->chat()->activeChatSessionID());
    const QList<ChatSession> sessions = chat.state->chat()->chatSessions();
    for (auto _ : run) {
        const std::unique_ptr<platform::Preferences> store = platform::Preferences::makeInMemory();
        ChatStore::persistChatSessions(*store, sessions);
    }
}

struct Sidebar
{
    explicit Sidebar(int discussions)
    {
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        state = std::make_unique<InstallerViewModel>(QStringList{QStringLiteral("Quillmere")});
        for (int index = 0; index < 5; ++index)
            state->chat()->newChatProject();
        QList<ChatSession> sessions;
        for (int index = 0; index < discussions; ++index) {
            ChatSession session = ChatSession::fresh(QStringLiteral("Discussion %1").arg(index));
            session.updatedAt = {double((index * 7919) % 1000)}; // in no order, some equal
            if (index % 2)
                session.projectID = state->chat()->chatProjects().at(index % 5).id;
            sessions.append(session);
        }
        state->chat()->setChatSessions(sessions);
    }
    TemporaryHome home;
    std::unique_ptr<InstallerViewModel> state;
};

void unfiledChatSessions(benchmark::State &run)
{
    measureReads<Sidebar>(run, [](InstallerViewModel &state) { return state.chat()->unfiledChatSessions(); });
}

void chatSessionsInProject(benchmark::State &run)
{
    measureReads<Sidebar>(run, [](InstallerViewModel &state) { return state.chat()->chatSessions(state.chat()->chatProjects().at(1)); });
}

} // namespace

BENCHMARK(visibleChatMessages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(visibleChatMessagesAfterFilterChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(chatContextUsage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(chatContextUsageWhileTyping)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(appendMegabyteReply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(storeConversationWithMegabyteReply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(unfiledChatSessions)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(chatSessionsInProject)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv);
}
