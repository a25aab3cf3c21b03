// The transcript's tool filter against the clean view and the hidden set, and the context gauge's
// estimate and limit.
#include "chat/ChatWorld.h"
#include "shell/StateObjectFixture.h"

namespace {

using Mode = ModelsController::InferenceMode;

// Reduces messages to their texts, so a comparison checks only what is shown and in what order,
// and a mismatch prints readable strings rather than ids.
QStringList texts(const QList<ChatMessage> &messages)
{
    QStringList list;
    for (const ChatMessage &message : messages)
        list.append(message.text);
    return list;
}

} // namespace

// The chat alone, and the root for what a restart restores of it.
class ChatToolsState : public StateObjectFixture
{
};

// Each message is withheld for one of two reasons: its category is in the hidden set, or the clean
// view is on. The test turns these on and off in overlapping steps to show that neither one undoes
// the other.
TEST_F(ChatToolsState, TranscriptFilter)
{
    ChatWorld world;
    world.chat.setChatMessages({ChatMessage::make(QStringLiteral("user"), QStringLiteral("run the terminal")),
                                ChatMessage::make(QStringLiteral("error"), QStringLiteral("stdout was empty")),
                                ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("$ ls")),
                                ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("Opened the web page")),
                                ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("Hello there"))});
    const QStringList all = texts(world.chat.chatMessages());
    const ChatToolVisibilityOption &shell = ChatController::chatToolVisibilityOptions().at(0);
    // The user's "run the terminal" and the error's "stdout was empty" speak of the same kind of
    // thing but stay visible throughout. Only the assistant's "$ ls" is taken as shell output.
    EXPECT_EQ(world.chat.chatToolOption(world.chat.chatMessages().at(2)), shell);
    EXPECT_FALSE(world.chat.chatToolOption(world.chat.chatMessages().at(4)));
    EXPECT_EQ(texts(world.chat.visibleChatMessages()), all);
    // With nothing hidden the discussion is shown as it is: no message is looked at one by one.
    EXPECT_TRUE(world.chat.visibleChatMessages().isSharedWith(world.chat.chatMessages()));

    world.chat.setChatTool(shell, false);
    // An id that matches no category must hide nothing, yet it has to stay in the set and be
    // stored with it, as the checks after the restart show.
    world.chat.setHiddenChatToolIDs(world.chat.hiddenChatToolIDs() + QSet<QString>{QStringLiteral("no-such-category")});
    EXPECT_EQ(texts(world.chat.visibleChatMessages()), (QStringList{all[0], all[1], all[3], all[4]}));
    // The clean view withholds both tool messages, so "Opened the web page" now goes too, although
    // its category is not hidden.
    world.chat.setChatCleanViewEnabled(true);
    EXPECT_EQ(texts(world.chat.visibleChatMessages()), (QStringList{all[0], all[1], all[4]}));
    // Showing the shell category again brings nothing back while the clean view is on, so all[2]
    // is still missing.
    world.chat.setChatTool(shell, true);
    EXPECT_EQ(texts(world.chat.visibleChatMessages()), (QStringList{all[0], all[1], all[4]}));
    // With the clean view off again, only the hidden set counts: "$ ls" returns and the web page
    // message stays away.
    world.chat.setChatTool(ChatController::chatToolVisibilityOptions().at(2), false);
    world.chat.setChatCleanViewEnabled(false);
    EXPECT_EQ(texts(world.chat.visibleChatMessages()), (QStringList{all[0], all[1], all[2], all[4]}));

    // A message replaced under its id is sorted by what it says now.
    QList<ChatMessage> replaced = world.chat.chatMessages();
    // Only the text changes and the id stays, so a category remembered by id alone would still let
    // this message through.
    replaced[4].text = QStringLiteral("Opened the browser");
    world.chat.setChatMessages(replaced);
    EXPECT_EQ(world.chat.chatToolOption(replaced[4])->id, QStringLiteral("browser"));
    EXPECT_EQ(texts(world.chat.visibleChatMessages()), (QStringList{all[0], all[1], all[2]}));

    // A second state made from the same preferences stands for a restart. The sets compare without
    // regard to order, but the stored list is compared in order, so it has to be written in a
    // fixed one.
    const std::unique_ptr<InstallerViewModel> restored = makeState();
    EXPECT_EQ(restored->chat()->hiddenChatToolIDs(), (QSet<QString>{QStringLiteral("browser"), QStringLiteral("no-such-category")}));
    EXPECT_EQ(preferences().get(ChatController::hiddenToolIDsKey),
              (QStringList{QStringLiteral("browser"), QStringLiteral("no-such-category")}));
}

TEST_F(ChatToolsState, Estimate)
{
    ChatWorld world;
    world.chat.setChatMemoryEnabled(false);
    world.chat.setChatMessages({});
    // No text at all is 0 tokens, while a single byte already counts as 1: the estimate is a
    // quarter of the bytes, rounded up.
    EXPECT_EQ(world.chat.chatContextUsage().usedTokens, 0);
    EXPECT_EQ(world.chat.chatContextUsage().percent(), 0);
    world.chat.setChatInput(QStringLiteral("x"));
    EXPECT_EQ(world.chat.chatContextUsage().usedTokens, 1);

    // role and text and 2 per message, the memory lines and 1 each, the input: "user"+"héllo"+2 = 12,
    // "You: héllo"+1 = 12, "ab" = 2; 26 bytes are 7 tokens.
    world.chat.setChatMessages({ChatMessage::make(QStringLiteral("user"), QStringLiteral("héllo"))});
    world.chat.setChatInput(QStringLiteral("ab"));
    // 12 bytes for the message and 2 for the input are 14, and 14 / 4 = 3.5 rounds up to 4. The é
    // takes two bytes in UTF-8, so "héllo" counts as 6.
    EXPECT_EQ(world.chat.chatContextUsage().usedTokens, 4); // memory off: 14 bytes
    world.chat.setChatMemoryEnabled(true);
    EXPECT_EQ(world.chat.chatContextUsage().usedTokens, 7);
    // A change of the conversation is counted at once, though the rest is kept between reads.
    world.chat.setChatSavedNotes({QString(40, QLatin1Char('n'))});
    // The note adds 40 bytes and 1 for its line to the 26: 67 / 4 = 16.75, so 17.
    EXPECT_EQ(world.chat.chatContextUsage().usedTokens, 17);
    // One byte more makes 68, which is exactly 17 tokens. Ten letters instead of three make 75, or
    // 18.75, and so 19.
    world.chat.setChatInput(QStringLiteral("abc"));
    EXPECT_EQ(world.chat.chatContextUsage().usedTokens, 17);
    world.chat.setChatInput(QString(10, QLatin1Char('c')));
    EXPECT_EQ(world.chat.chatContextUsage().usedTokens, 19);
}

TEST_F(ChatToolsState, Limit)
{
    // The context reported for the local model counts only when the chat runs locally or the chat
    // or current model starts with "lmstudio/". It then has a floor of 16000, and 32768 stands in
    // when nothing is reported. The cloud row reports 4096 and still gets 400000.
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
        // A new world for each row, so no mode, model or context carries over from the row before.
        ChatWorld world;
        world.models().setInferenceMode(example.mode);
        world.models().setSelectedChatModel(example.chatModel);
        world.core().setCurrentModel(example.currentModel);
        world.localModels().setActiveLocalLMStudioContext(example.context);
        EXPECT_EQ(world.chat.chatContextLimitTokens(), example.limit) << example.what;
        // The gauge must show the same limit as the one asked for directly, or its percentage
        // would be of another number.
        EXPECT_EQ(world.chat.chatContextUsage().maxTokens, example.limit) << example.what;
    }
}
