// The transcript's tool filter against the clean view and the hidden set, and the context gauge's
// estimate and limit.
#include "shell/StateObjectFixture.h"

#include "shell/InstallerPreferences.h"

namespace {

using Mode = InstallerViewModel::InferenceMode;

QStringList texts(const QList<ChatMessage> &messages)
{
    QStringList list;
    for (const ChatMessage &message : messages)
        list.append(message.text);
    return list;
}

} // namespace

class ChatToolsState : public StateObjectFixture
{
};

TEST_F(ChatToolsState, TranscriptFilter)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->chat()->setChatMessages({ChatMessage::make(QStringLiteral("user"), QStringLiteral("run the terminal")),
                            ChatMessage::make(QStringLiteral("error"), QStringLiteral("stdout was empty")),
                            ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("$ ls")),
                            ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("Opened the web page")),
                            ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("Hello there"))});
    const QStringList all = texts(state->chat()->chatMessages());
    const ChatToolVisibilityOption &shell = ChatController::chatToolVisibilityOptions().at(0);
    EXPECT_EQ(state->chat()->chatToolOption(state->chat()->chatMessages().at(2)), shell);
    EXPECT_FALSE(state->chat()->chatToolOption(state->chat()->chatMessages().at(4)));
    EXPECT_EQ(texts(state->chat()->visibleChatMessages()), all);

    state->chat()->setChatTool(shell, false);
    state->chat()->setHiddenChatToolIDs(state->chat()->hiddenChatToolIDs() + QSet<QString>{QStringLiteral("no-such-category")});
    EXPECT_EQ(texts(state->chat()->visibleChatMessages()), (QStringList{all[0], all[1], all[3], all[4]}));
    state->chat()->setChatCleanViewEnabled(true);
    EXPECT_EQ(texts(state->chat()->visibleChatMessages()), (QStringList{all[0], all[1], all[4]}));
    state->chat()->setChatTool(shell, true);
    EXPECT_EQ(texts(state->chat()->visibleChatMessages()), (QStringList{all[0], all[1], all[4]}));
    state->chat()->setChatTool(ChatController::chatToolVisibilityOptions().at(2), false);
    state->chat()->setChatCleanViewEnabled(false);
    EXPECT_EQ(texts(state->chat()->visibleChatMessages()), (QStringList{all[0], all[1], all[2], all[4]}));

    // A message replaced under its id is sorted by what it says now.
    QList<ChatMessage> replaced = state->chat()->chatMessages();
    replaced[4].text = QStringLiteral("Opened the browser");
    state->chat()->setChatMessages(replaced);
    EXPECT_EQ(state->chat()->chatToolOption(replaced[4])->id, QStringLiteral("browser"));
    EXPECT_EQ(texts(state->chat()->visibleChatMessages()), (QStringList{all[0], all[1], all[2]}));

    const std::unique_ptr<InstallerViewModel> restored = makeState();
    EXPECT_EQ(restored->chat()->hiddenChatToolIDs(), (QSet<QString>{QStringLiteral("browser"), QStringLiteral("no-such-category")}));
    EXPECT_EQ(preferences().get(ChatController::hiddenToolIDsKey),
              (QStringList{QStringLiteral("browser"), QStringLiteral("no-such-category")}));
}

TEST_F(ChatToolsState, Estimate)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->chat()->setChatMemoryEnabled(false);
    state->chat()->setChatMessages({});
    EXPECT_EQ(state->chat()->chatContextUsage().usedTokens, 0);
    EXPECT_EQ(state->chat()->chatContextUsage().percent(), 0);
    state->chat()->setChatInput(QStringLiteral("x"));
    EXPECT_EQ(state->chat()->chatContextUsage().usedTokens, 1);

    // role and text and 2 per message, the memory lines and 1 each, the input: "user"+"héllo"+2 = 12,
    // "You: héllo"+1 = 12, "ab" = 2; 26 bytes are 7 tokens.
    state->chat()->setChatMessages({ChatMessage::make(QStringLiteral("user"), QStringLiteral("héllo"))});
    state->chat()->setChatInput(QStringLiteral("ab"));
    EXPECT_EQ(state->chat()->chatContextUsage().usedTokens, 4); // memory off: 14 bytes
    state->chat()->setChatMemoryEnabled(true);
    EXPECT_EQ(state->chat()->chatContextUsage().usedTokens, 7);
    // A change of the conversation is counted at once, though the rest is kept between reads.
    state->chat()->setChatSavedNotes({QString(40, QLatin1Char('n'))});
    EXPECT_EQ(state->chat()->chatContextUsage().usedTokens, 17);
    state->chat()->setChatInput(QStringLiteral("abc"));
    EXPECT_EQ(state->chat()->chatContextUsage().usedTokens, 17);
    state->chat()->setChatInput(QString(10, QLatin1Char('c')));
    EXPECT_EQ(state->chat()->chatContextUsage().usedTokens, 19);
}

TEST_F(ChatToolsState, Limit)
{
    const struct
    {
        const char *what;
        Mode mode;
        QString chatModel, currentModel;
        std::optional<int> context;
        qint64 limit;
    } cases[] = {
        {"cloud", Mode::Cloud, QStringLiteral("openrouter/a/b"), QStringLiteral("openrouter/a/b"), 4096, 400000},
        {"local, nothing reported", Mode::Local, QString(), QString(), std::nullopt, 32768},
        {"local, a small context has the floor", Mode::Local, QString(), QString(), 4096, 16000},
        {"local, a large context", Mode::Local, QString(), QString(), 131072, 131072},
        {"cloud mode with an LM Studio chat model", Mode::Cloud, QStringLiteral("lmstudio/q"), QString(), 8192, 16000},
        {"cloud mode with an LM Studio configured model", Mode::OAuth, QString(), QStringLiteral("lmstudio/q"), std::nullopt, 32768},
    };
    for (const auto &example : cases) {
        std::unique_ptr<InstallerViewModel> state = makeState();
        state->models()->setInferenceMode(example.mode);
        state->models()->setSelectedChatModel(example.chatModel);
        state->core()->setCurrentModel(example.currentModel);
        state->localModels()->setActiveLocalLMStudioContext(example.context);
        EXPECT_EQ(state->chat()->chatContextLimitTokens(), example.limit) << example.what;
        EXPECT_EQ(state->chat()->chatContextUsage().maxTokens, example.limit) << example.what;
    }
}
