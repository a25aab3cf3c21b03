/*
 * Checks when the routed chat view model classifies a message ahead of sending it, and when it can
 * use an earlier result again. Drafts enter through setDraft and are classified either after a
 * typing pause or at once by an explicit preview; a later send may take over that decision. The
 * main evidence is the number of classification calls the scripted service has seen. The refresh's
 * probe is itself one such call, so totals after makeReady start at one, not zero. Holding
 * classification in the service keeps a call in flight until it is released, which is how
 * overlapping callers are set up.
 */
#include "routedchat/RoutedChatViewModelFixture.h"
#include "platform/HostSystem.h"

namespace {

const QString routedPreviewText = QStringLiteral("Explain the trade-offs of both proposals in detail");

} // namespace

struct RoutedChatPreviewTest : RoutedViewModelFixture
{
    // A ready router whose typing preview of the sample text is classifying, held until released.
    RoutedChatViewModel &classifyingWhileTyping()
    {
        RoutedChatViewModel &chat = makeReady();
        // Held only once the router is ready: the probe is a classification too, so an earlier
        // hold would stop the refresh from finishing.
        service->hold(ScriptedRoutedService::classification);
        chat.setDraft(routedPreviewText);
        chat.prepareRouteWhileTyping(routedSampleMapping);
        elapse(300);
        until([&] { return service->classified().size() == 2; }); // the refresh's probe, then this
        return chat;
    }
};

// Each typing call restarts the pause. The calls come at 0, 200 and 400 ms and the last step ends
// at 700 ms, 300 ms after the final text; a pause counted from the first call would have ended at
// 300 ms with a shorter text.
TEST_F(RoutedChatPreviewTest, TypingClassifiesOnceForTheFullTextAfterThePause)
{
    RoutedChatViewModel &chat = makeReady();
    // Taken after the refresh, so that mid(probes) below leaves out the probe and shows just what
    // typing caused.
    const int probes = service->count(ScriptedRoutedService::classification);
    for (const QString &typed : {QStringLiteral("Exp"), QStringLiteral("Expl"), routedPreviewText}) {
        chat.setDraft(typed);
        chat.prepareRouteWhileTyping(routedSampleMapping);
        elapse(200);
    }
    elapse(100);
    until([&] { return chat.preview().has_value(); });
    EXPECT_EQ(service->classified().mid(probes), QStringList{routedPreviewText});
    EXPECT_EQ(chat.previewPrompt(), routedPreviewText);
    EXPECT_TRUE(chat.previewForCurrentDraft(routedSampleMapping));
    EXPECT_EQ(chat.status(), QStringLiteral("Local router ready · 3 available chat models")); // untouched

    // White space only starts nothing.
    chat.setDraft(QStringLiteral(" \n "));
    chat.prepareRouteWhileTyping(routedSampleMapping);
    // With no timer pending, no classification can start later either, which a count taken now
    // would not show.
    EXPECT_TRUE(timers->isEmpty());
}

TEST_F(RoutedChatPreviewTest, TheTypingPreviewWaitsForAReadyRouter)
{
    // Made without a refresh, so the router is not ready and even the probe is absent from the
    // count, hence the zero below.
    RoutedChatViewModel &chat = make();
    chat.setDraft(routedPreviewText);
    chat.prepareRouteWhileTyping(routedSampleMapping);
    elapse(300);
    settle();
    EXPECT_TRUE(timers->isEmpty());
    EXPECT_EQ(service->count(ScriptedRoutedService::classification), 0);

    chat.refresh();
    settle();
    ASSERT_TRUE(chat.routerReady());
    // The call made before readiness left no timer behind, so the preview has to be asked for
    // again.
    chat.prepareRouteWhileTyping(routedSampleMapping); // the screen's call when the router becomes ready
    elapse(300);
    until([&] { return chat.preview().has_value(); });
    EXPECT_EQ(chat.previewPrompt(), routedPreviewText);
}

TEST_F(RoutedChatPreviewTest, APreviewIsFreshForLessThanTwoMinutesAndOnlyForItsMapping)
{
    const struct
    {
        // Milliseconds since the preview. Two minutes is 120000, and the limit itself is already
        // stale: 119999 still counts as fresh, 120000 does not.
        qint64 age;
        bool fresh;
    } cases[] = {{119000, true}, {119999, true}, {120000, false}};
    for (const auto &example : cases) {
        RoutedChatViewModel &chat = makeReady();
        chat.setDraft(routedPreviewText);
        chat.previewRoute(routedSampleMapping);
        settle();
        // Counted after the preview's own classification, so the difference below belongs to the
        // send alone: none for a fresh preview, one for a stale one.
        const int classified = service->count(ScriptedRoutedService::classification);
        elapse(example.age);
        EXPECT_EQ(chat.previewForCurrentDraft(routedSampleMapping).has_value(), example.fresh) << example.age;
        chat.send(routedSampleMapping);
        settle();
        EXPECT_EQ(service->count(ScriptedRoutedService::classification), classified + (example.fresh ? 0 : 1))
            << example.age;
    }

    // Changing only the coding model makes it stale at once; typing again previews the new mapping.
    RoutedChatViewModel &chat = makeReady();
    chat.setDraft(routedPreviewText);
    chat.previewRoute(routedSampleMapping);
    settle();
    RoutedModelMapping changed = routedSampleMapping;
    // Coding and reasoning now name the same model. That is still a valid mapping, as the new
    // preview below succeeds with it.
    changed.coding = routedSampleMapping.reasoning;
    EXPECT_FALSE(chat.previewForCurrentDraft(changed));
    chat.prepareRouteWhileTyping(changed);
    elapse(300);
    until([&] { return chat.previewForCurrentDraft(changed).has_value(); });
    // One preview is kept at a time: the one for the changed mapping has replaced the first.
    EXPECT_FALSE(chat.previewForCurrentDraft(routedSampleMapping));
}

TEST_F(RoutedChatPreviewTest, ASendJoinsOrReusesTheClassificationOfACancelledTypingPreview)
{
    RoutedChatViewModel &chat = classifyingWhileTyping();
    chat.send(routedSampleMapping); // clears the composer: the typing preview gives up
    chat.prepareRouteWhileTyping(routedSampleMapping);
    service->release(ScriptedRoutedService::classification);
    settle();
    EXPECT_EQ(service->count(ScriptedRoutedService::classification), 2); // the probe and the shared one
    ASSERT_EQ(chat.turns().size(), 1);
    // The shared decision served the send, but the cancelled typing task must not publish it as a
    // preview.
    EXPECT_FALSE(chat.preview());

    // Typing classified and was cancelled before its result: the send takes the remembered decision.
    chat.setDraft(QStringLiteral("Now summarise the cheaper proposal"));
    chat.prepareRouteWhileTyping(routedSampleMapping);
    elapse(300);
    chat.setDraft(QStringLiteral("Now summarise the cheaper proposal for me"));
    chat.prepareRouteWhileTyping(routedSampleMapping); // cancels the task whose classification runs
    settle();
    EXPECT_FALSE(chat.preview());
    // The text is passed explicitly because the draft has moved on. It matches what was classified
    // before the cancel, so the count goes from 2 to 3 for the typing call and the send adds
    // nothing.
    chat.send(routedSampleMapping, QStringLiteral("Now summarise the cheaper proposal"));
    settle();
    EXPECT_EQ(service->count(ScriptedRoutedService::classification), 3);
    EXPECT_EQ(chat.turns().size(), 2);

    // After a turn was added the prior context differs: the same text is classified again.
    chat.send(routedSampleMapping, QStringLiteral("Now summarise the cheaper proposal"));
    settle();
    // The text and mapping are unchanged, so the extra call shows that the turns so far are part
    // of what a remembered decision is matched on.
    EXPECT_EQ(service->count(ScriptedRoutedService::classification), 4);
}

TEST_F(RoutedChatPreviewTest, CallersShareAClassificationForOneKeyAndNotForAnother)
{
    RoutedChatViewModel &chat = classifyingWhileTyping();
    chat.previewRoute(routedSampleMapping); // the same text: joins
    EXPECT_EQ(chat.status(), QStringLiteral("Classifying on ") + platform::thisMachine() + QStringLiteral("…"));
    QCoreApplication::processEvents();
    // Still the probe and the typing call: the explicit preview waits on the classification
    // already in flight.
    EXPECT_EQ(service->count(ScriptedRoutedService::classification), 2);

    // A preview is refused while the view model is busy, so the flag is lowered by hand to let a
    // second one start while the first is still held.
    chat.setIsBusy(false);
    chat.setDraft(QStringLiteral("A different request entirely"));
    chat.previewRoute(routedSampleMapping); // another key runs beside it
    until([&] { return service->classified().size() == 3; });
    service->release(ScriptedRoutedService::classification);
    settle();
    // Three requests gave two classifications after the probe, one for each distinct text.
    EXPECT_EQ(service->classified().mid(1), (QStringList{routedPreviewText, QStringLiteral("A different request entirely")}));
    EXPECT_EQ(chat.status(), QStringLiteral("Local preview complete. No chat request was sent."));
    EXPECT_TRUE(chat.preview());
}

TEST_F(RoutedChatPreviewTest, FailuresAreReportedByTheExplicitPreviewOnly)
{
    RoutedChatViewModel &chat = makeReady();
    // The first two models are the same one, which the mapping check refuses.
    const RoutedModelMapping invalid{routedSampleMapping.economical, routedSampleMapping.economical,
                                     routedSampleMapping.coding};
    chat.setDraft(routedPreviewText);
    chat.prepareRouteWhileTyping(invalid);
    elapse(300);
    settle();
    // The typing preview failed silently: the status is still the one the refresh left.
    EXPECT_EQ(chat.status(), QStringLiteral("Local router ready · 3 available chat models"));
    EXPECT_FALSE(chat.preview());

    chat.previewRoute(invalid);
    settle();
    EXPECT_EQ(chat.status(), RoutedChatError(RoutedChatError::Kind::invalidModelMapping).errorDescription());

    // A decision of another provider is refused by the policy and never remembered.
    service->onClassify = [](const QString &, const std::optional<QString> &) {
        RoutedDecision decision = routedSampleDecision();
        decision.providerId = QStringLiteral("cloud");
        decision.reason = QStringLiteral("not-local");
        return decision;
    };
    const int classified = service->count(ScriptedRoutedService::classification);
    chat.previewRoute(routedSampleMapping);
    settle();
    EXPECT_EQ(chat.status(), RoutedChatError::routerUnavailable(QStringLiteral("not-local")).errorDescription());
    chat.previewRoute(routedSampleMapping);
    settle();
    // Two previews of the same text cost two calls. Had the refused decision been remembered, the
    // second preview would have added none.
    EXPECT_EQ(service->count(ScriptedRoutedService::classification), classified + 2);
}

TEST_F(RoutedChatPreviewTest, AnExplicitPreviewOverAFreshOneOnlySetsItsStatus)
{
    RoutedChatViewModel &chat = makeReady();
    chat.setDraft(routedPreviewText);
    chat.previewRoute(routedSampleMapping);
    settle();
    const int classified = service->count(ScriptedRoutedService::classification);
    // Cleared so that the status checked below can only come from the second preview.
    chat.setStatus(QString());
    chat.previewRoute(routedSampleMapping);
    // Checked without settling first: a fresh preview is answered within the call itself, with no
    // work started.
    EXPECT_FALSE(chat.isBusy());
    EXPECT_EQ(chat.status(), QStringLiteral("Local preview complete. No chat request was sent."));
    EXPECT_EQ(service->count(ScriptedRoutedService::classification), classified);

    chat.setDraft(QStringLiteral("   "));
    chat.previewRoute(routedSampleMapping);
    // An explicit preview of white space says why it did nothing, whereas typing white space is
    // passed over in silence.
    EXPECT_EQ(chat.status(), QStringLiteral("Write a message first."));
}
