// The routed-chat screen's model over a scripted router: the three stored choices, the screen's
// reactions that ask for a typing preview, the GPT-6 button, the pickers' rows, the route
// preview's card, the unfolded replies, and the window's one conversation.
#include "routedchat/views/RoutedChatHolder.h"
#include "routedchat/views/RoutedChatScreenModel.h"

#include "routedchat/RoutedChatViewModelFixture.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

// GoogleTest builds a new fixture for each test, so choices stored by one test do not reach the
// next.
struct RoutedChatScreenModelTest : RoutedViewModelFixture
{
    RoutedChatScreenModelTest()
    {
        // The screen model takes its stored choices from the standard preferences, so the empty
        // store has to be in place before a test creates a screen.
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    }

    // Three separate setter calls, not one change of the map. With a chat attached and a draft
    // written, each call that changes a value can ask for its own preview.
    static void choose(RoutedChatScreenModel &screen, const RoutedModelMapping &mapping)
    {
        screen.setEconomicalModel(mapping.economical);
        screen.setReasoningModel(mapping.reasoning);
        screen.setCodingModel(mapping.coding);
    }
};

TEST_F(RoutedChatScreenModelTest, ChangesAfterTheScreenIsShownAskForATypingPreview)
{
    RoutedChatViewModel &chat = makeReady();
    chat.setDraft(u"Explain both proposals"_s);
    RoutedChatScreenModel screen;
    // The draft and the map are complete before the chat is attached, so the check below shows
    // that attaching alone schedules nothing even when a preview would be possible.
    choose(screen, routedSampleMapping);
    screen.setChat(&chat);
    EXPECT_TRUE(timers->isEmpty()) << "appearing asks nothing";

    // The timer counts from here on are running totals: an earlier request stays in the list, so
    // each step is judged by whether it adds one.
    chat.setDraft(u"Explain both proposals in detail"_s);
    EXPECT_EQ(timers->size(), 1) << "the draft";
    // Code may share the analysis model, so this map is still usable, and the change asks for a
    // preview.
    screen.setCodingModel(routedSampleMapping.reasoning);
    EXPECT_EQ(timers->size(), 2) << "the map";
    screen.setCodingModel(routedSampleMapping.reasoning);
    EXPECT_EQ(timers->size(), 2) << "an unchanged map";
    chat.setRouterReady(false);
    chat.setRouterReady(true);
    EXPECT_EQ(timers->size(), 3) << "the router turning ready, not its turning off";

    // The preview that comes back is the composer's card, for exactly that text and map.
    elapse(300);
    until([&] { return screen.routePreview().isValid(); });
    // Read only after the wait above, because the preview arrives asynchronously and an invalid
    // variant would turn into an empty map.
    const QVariantMap card = screen.routePreview().toMap();
    EXPECT_EQ(card.value(u"heading"_s), u"LOCAL ROUTE · Analysis"_s);
    // A preview has no reply behind it, so the lines about the model used and the tokens stay
    // empty.
    EXPECT_EQ(card.value(u"actualModel"_s), u""_s);
    EXPECT_EQ(card.value(u"usage"_s), u""_s);
    // The map is now openai/c, openai/b, openai/b, which is still usable. The card goes because it
    // belonged to the previous map, and it goes at once, with no event processing in between.
    screen.setEconomicalModel(routedSampleMapping.coding);
    EXPECT_FALSE(screen.routePreview().isValid());
}

TEST_F(RoutedChatScreenModelTest, ChoicesAreStoredAtOnceAndReadByTheNextVisit)
{
    RoutedChatViewModel &chat = makeReady();
    {
        RoutedChatScreenModel first;
        first.setChat(&chat);
        EXPECT_FALSE(first.selectedModelsAvailable()) << "nothing stored";
        EXPECT_EQ(first.economicalName(), u"Choose model"_s);
        choose(first, routedSampleMapping);
        EXPECT_TRUE(first.selectedModelsAvailable());
        // One empty choice is enough to make the whole map unusable, although the other two are
        // kept.
        first.setCodingModel(u""_s); // "Choose model"
        EXPECT_FALSE(first.selectedModelsAvailable());
    }
    const platform::Preferences &stored = platform::Preferences::standard();
    EXPECT_EQ(stored.value(u"quillmere.routedChat.economicalModel.v1"_s), routedSampleMapping.economical);
    EXPECT_EQ(stored.value(u"quillmere.routedChat.reasoningModel.v1"_s), routedSampleMapping.reasoning);
    EXPECT_EQ(stored.value(u"quillmere.routedChat.codingModel.v1"_s), u""_s);

    RoutedChatScreenModel second;
    second.setChat(&chat);
    // An incomplete map comes back as it was left; the empty coding choice does not discard the
    // other two.
    EXPECT_EQ(second.mapping(), (RoutedModelMapping{routedSampleMapping.economical, routedSampleMapping.reasoning, u""_s}));
    EXPECT_EQ(second.reasoningName(), u"b"_s);

    // The pickers: "Choose model", then the listed models; a stored id nobody lists shows no row and stays.
    const QVariantList rows = second.pickerRows();
    // Four rows are the placeholder and three models. The assertion stops the test here because
    // the `at()` calls below need these rows.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).toMap().value(u"label"_s), u"Choose model"_s);
    EXPECT_EQ(rows.at(1).toMap().value(u"label"_s), u"openai/b · Cloud / OAuth"_s);
    EXPECT_EQ(second.codingRow(), 0);
    EXPECT_EQ(second.reasoningRow(), 1);
    // An unlisted id gives row -1, unlike an empty choice, which gives the placeholder's row 0.
    // The comparison is exact, so OPENAI/B does not find openai/b.
    second.setCodingModel(u"gone/model"_s);
    EXPECT_EQ(second.codingRow(), -1);
    EXPECT_EQ(second.pickerRow(u"OPENAI/B"_s), -1);
    EXPECT_EQ(second.codingModel(), u"gone/model"_s);
    EXPECT_FALSE(second.sendEnabled());
}

TEST_F(RoutedChatScreenModelTest, TheGPT6ButtonAddsTheModelsThenWritesTheExactMap)
{
    RoutedChatViewModel &chat = makeReady();
    RoutedChatScreenModel screen;
    screen.setChat(&chat);
    EXPECT_EQ(screen.gpt6Label(), u"Enable GPT-6 choices"_s);
    screen.pressGPT6();
    settle();
    // While the models are not listed, a press asks the service to add them.
    EXPECT_EQ(service->count(ScriptedRoutedService::gpt6), 1);
    EXPECT_EQ(screen.economicalModel(), u""_s) << "adding the models leaves the map alone";

    service->onModels = [] {
        QList<RoutedModelOption> options = ScriptedRoutedService::routedSampleOptions();
        for (const QString &id : RoutedChatService::gpt6ModelIDs())
            options.append({.id = id, .name = id, .source = u"Cloud / OAuth"_s});
        return options;
    };
    // Simple and analysis are swapped against the recommended map and code is already right, so
    // the later press has two entries to correct.
    choose(screen, {u"openai/gpt-6-astra"_s, u"openai/gpt-6-luna"_s, u"openai/gpt-6-sol"_s});
    EXPECT_EQ(screen.economicalRow(), -1) << "not listed yet";
    // The spy starts after the choices are made, so it records only what the refresh causes. The
    // chosen ids do not change, yet their rows do, and a picker learns that only from this signal.
    QSignalSpy rowsFollow(&screen, &RoutedChatScreenModel::pickerChoicesChanged);
    chat.refresh();
    settle();
    EXPECT_FALSE(rowsFollow.isEmpty());
    EXPECT_EQ(screen.pickerRows().at(screen.economicalRow()).toMap().value(u"id"_s), u"openai/gpt-6-astra"_s);
    EXPECT_EQ(screen.gpt6Label(), u"Use GPT-6 routing"_s);
    EXPECT_TRUE(screen.gpt6Enabled());
    chat.setDraft(u"Plan the launch"_s);
    // Counted after the draft is set, because the draft asks for a preview of its own.
    const qsizetype asked = timers->size();
    // Two entries change, but the map is written as one: going through the setters one by one
    // could ask for two previews.
    screen.pressGPT6();
    EXPECT_EQ(timers->size(), asked + 1) << "one changed map";
    const platform::Preferences &stored = platform::Preferences::standard();
    EXPECT_EQ(stored.value(u"quillmere.routedChat.economicalModel.v1"_s), u"openai/gpt-6-luna"_s);
    EXPECT_EQ(stored.value(u"quillmere.routedChat.reasoningModel.v1"_s), u"openai/gpt-6-astra"_s);
    EXPECT_EQ(stored.value(u"quillmere.routedChat.codingModel.v1"_s), u"openai/gpt-6-sol"_s);
    EXPECT_EQ(screen.gpt6Label(), u"GPT-6 selected"_s);
    EXPECT_FALSE(screen.gpt6Enabled());
    EXPECT_TRUE(screen.sendEnabled());
    // Still one call: the second press wrote the map and did not ask the service to add the models
    // again.
    EXPECT_EQ(service->count(ScriptedRoutedService::gpt6), 1);
}

TEST_F(RoutedChatScreenModelTest, ReturnHandsItsTextToTheSendWhichDecides)
{
    RoutedChatViewModel &chat = makeReady();
    RoutedChatScreenModel screen;
    screen.setChat(&chat);
    choose(screen, routedSampleMapping);
    chat.setDraft(u"  \n "_s);
    EXPECT_FALSE(screen.sendEnabled());
    // The button is disabled for a blank draft, but this path does not depend on it: the text
    // reaches the view model, which refuses it and says why.
    screen.sendText(chat.draft());
    EXPECT_EQ(chat.status(), u"Write a message first."_s);

    // The draft is still blank, so the message that arrives must come from the argument.
    screen.sendText(u"Explain both proposals"_s);
    settle();
    // Exactly one chat also shows that the blank attempt never reached the service. Entry 0 is the
    // prompt and entry 1 the model id.
    ASSERT_EQ(service->chats().size(), 1);
    EXPECT_EQ(service->chats().at(0).value(0), u"Explain both proposals"_s);
    EXPECT_EQ(service->chats().at(0).value(1), routedSampleMapping.reasoning);
}

TEST_F(RoutedChatScreenModelTest, RepliesUnfoldPerVisitAndTheWindowKeepsOneConversation)
{
    RoutedChatScreenModel screen;
    // A second toggle folds a reply again: A, B, A leaves only B. No chat is needed for this, and
    // a new screen starts with nothing unfolded.
    screen.toggleReply(u"A"_s);
    screen.toggleReply(u"B"_s);
    screen.toggleReply(u"A"_s);
    EXPECT_EQ(screen.expandedReplies(), QStringList{u"B"_s});
    EXPECT_TRUE(RoutedChatScreenModel().expandedReplies().isEmpty());

    RoutedChatHolder holder;
    RoutedChatViewModel *chat = holder.chat();
    ASSERT_NE(chat, nullptr);
    // Asking again returns the same object, so the conversation outlasts a single visit to the
    // screen.
    EXPECT_EQ(holder.chat(), chat);
}
