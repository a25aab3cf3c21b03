// The transcript side of the chat: the bubble's menu and recovery button as tables, the reply
// formatting (styled, secrets masked, nothing fetched, long replies in chunks), the bubbles, cards
// and memory panel on screen, the scroll to the newest message, and a window that keeps
// answering while a very long reply joins a very long conversation.
#include "chat/views/ChatLongText.h"
#include "chat/views/ChatMemoryPanelModel.h"
#include "chat/views/ChatRenderedText.h"
#include "chat/views/ChatTranscriptActions.h"
#include "chat/views/ChatTranscriptModel.h"
#include "chat/ChatStore.h"
#include "engine/SecretRedactor.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QLocale>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>

#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using viewtest::findItem;

// The key that the tests hide in replies, in an error text and in the fifty-megabyte message. It
// stands bare, after a variable name and after "Bearer", and the checks ask that this exact string
// is gone from HTML, clipboard, details and pages. A change of its shape must keep it recognisable
// to the masking, or those checks fail.
const QString secretKey = QStringLiteral("sk-or-v1-0123456789abcdef0123456789abcdef0123456789abcdef");

TEST(ChatTranscriptRules, MenuItemsByRoleAndPin)
{
    // The role decides the end of the menu and the pin flag flips one label. "user" ends in "Edit
    // & resend", while "error", "assistant" and "tool" end in "Retry" and "Send to channel", which
    // gives four items or five. BubblesShowTheirChipsMenusAndDetails counts the same numbers on
    // screen.
    const struct
    {
        const char *role;
        bool pinned;
        std::vector<std::string> texts;
    } cases[] = {
        {"user", false, {"Copy", "Pin to project", "Save as note", "Edit & resend"}},
        {"user", true, {"Copy", "Unpin from project", "Save as note", "Edit & resend"}},
        {"error", false, {"Copy", "Pin to project", "Save as note", "Retry", "Send to channel"}},
        {"assistant", true, {"Copy", "Unpin from project", "Save as note", "Retry", "Send to channel"}},
        {"tool", false, {"Copy", "Pin to project", "Save as note", "Retry", "Send to channel"}},
    };
    for (const auto &testCase : cases) {
        std::vector<std::string> texts;
        for (const auto &item : ChatTranscriptActions::menuItems(QString::fromLatin1(testCase.role), testCase.pinned))
            texts.push_back(item.text.toStdString());
        // Whole vectors are compared, so a changed order, a missing item or an extra one fails
        // just as a wrong text does. The role and flag are streamed to tell which row it was.
        EXPECT_EQ(texts, testCase.texts) << testCase.role << testCase.pinned;
    }
}

TEST(ChatTranscriptRules, RecoveryFirstButton)
{
    const ChatRecoveryPlan timeout = ChatRecoveryPlan::classify(QStringLiteral("Error: request timed out"));
    const ChatRecoveryPlan gateway = ChatRecoveryPlan::classify(QStringLiteral("gateway closed (1006)"));
    // The rows below rest on these two kinds, one a time-out and one not. ASSERT stops here if the
    // classification changes, instead of letting each row fail for a reason that is not its own.
    ASSERT_EQ(timeout.kind, ChatRecoveryKind::timeout);
    ASSERT_NE(gateway.kind, ChatRecoveryKind::timeout);
    const struct
    {
        const char *what;
        // A reference, so the two plans above must outlive the table.
        const ChatRecoveryPlan &plan;
        bool developer, goalPlan;
        QString label, action;
    } cases[] = {
        {"developer time-out, whatever goals are stored", timeout, true, true, QStringLiteral("Continue Safely"),
         QStringLiteral("continueSafely")},
        {"chat time-out with a goal plan", timeout, false, true, QStringLiteral("Resume Goal"), QStringLiteral("resumeGoal")},
        {"chat time-out without one", timeout, false, false, timeout.primaryActionLabel, QStringLiteral("recover")},
        {"another failure, developer", gateway, true, true, gateway.primaryActionLabel, QStringLiteral("recover")},
        {"another failure, goal plan", gateway, false, true, gateway.primaryActionLabel, QStringLiteral("recover")},
    };
    // Only a time-out gets a special button, and the developer flag is looked at before the goal
    // plan: the first row sets both flags and still expects "continueSafely". For the gateway
    // failure neither flag matters, and the plan's own label goes with "recover".
    for (const auto &testCase : cases) {
        const auto button = ChatTranscriptActions::firstButton(testCase.plan, testCase.developer, testCase.goalPlan);
        EXPECT_EQ(button.label, testCase.label) << testCase.what;
        EXPECT_EQ(button.action, testCase.action) << testCase.what;
        // The icon comes from the plan in each row, even where the label has been replaced by
        // "Continue Safely" or "Resume Goal".
        EXPECT_EQ(button.icon, testCase.plan.systemImage) << testCase.what;
    }
}

// Joins the chunks with nothing between them. That is enough for looking up pieces of HTML, but it
// does not make one document with its paragraphs apart; the chunk test below inserts the chunks
// one by one for that.
QString renderedHtml(const QString &reply)
{
    return ChatRenderedText::render(reply).join(QString());
}

TEST(ChatRenderedTextTest, StylesMarkdownMasksSecretsAndKeepsImagesAndHtmlAsText)
{
    const QString styled = renderedHtml(QStringLiteral("Some **bold**, *slanted* and `code`, a [link](https://example.org/)."));
    EXPECT_TRUE(styled.contains(QStringLiteral("font-weight:700"))) << styled.toStdString();
    EXPECT_TRUE(styled.contains(QStringLiteral("font-style:italic"))) << styled.toStdString();
    EXPECT_TRUE(styled.contains(QStringLiteral("monospace"), Qt::CaseInsensitive)) << styled.toStdString();
    EXPECT_TRUE(styled.contains(QStringLiteral("href=\"https://example.org/\""))) << styled.toStdString();
    // The renderer leaves a placeholder where the link colour belongs, and the view puts the real
    // colour in: AReplyFetchesNothingItNames checks that the placeholder is gone from the text on
    // screen.
    EXPECT_TRUE(styled.contains(QLatin1String(ChatRenderedText::linkColourPlaceholder))) << styled.toStdString();
    // The view's own font applies: the renderer's default font is not written in.
    EXPECT_FALSE(styled.contains(QStringLiteral("<body style"))) << styled.toStdString();

    // An image can arrive as Markdown or as a raw HTML tag, so both are tried. Neither may leave
    // an img element, since a text view would load it. The Markdown address has to survive as
    // readable text, and the raw tag has to come out escaped.
    const QString images = renderedHtml(QStringLiteral("![chart](http://127.0.0.1:9/x.png)\n\n<img src=\"http://127.0.0.1:9/y.png\">"));
    EXPECT_FALSE(images.contains(QStringLiteral("<img"))) << images.toStdString();
    EXPECT_TRUE(images.contains(QStringLiteral("http://127.0.0.1:9/x.png"))) << images.toStdString();
    EXPECT_TRUE(images.contains(QStringLiteral("&lt;img"))) << images.toStdString();

    const QString masked = renderedHtml(QStringLiteral("Your key is OPENROUTER_API_KEY=") + secretKey);
    EXPECT_FALSE(masked.contains(secretKey)) << masked.toStdString();

    // An empty reply gives one empty chunk, not an empty list. The waits further down read an
    // empty chunk list as "not rendered yet", so a list without chunks would look like a rendering
    // that has not finished.
    EXPECT_EQ(ChatRenderedText::render(QString()), QStringList{QString()});
}

TEST(ChatRenderedTextTest, ALongReplyComesInChunksThatRebuildIt)
{
    QString reply;
    // Each paragraph has 58 characters besides its number, so the 400 make about 24,000
    // characters, enough for more than one chunk. The numbered list added after the loop puts
    // another kind of block at the very end.
    for (int paragraph = 0; paragraph < 400; ++paragraph)
        reply += QStringLiteral("Paragraph %1 with *some* words to fill the line up nicely.\n\n").arg(paragraph);
    reply += QStringLiteral("1. first\n2. second\n3. third\n");
    const QStringList chunks = ChatRenderedText::render(reply);
    EXPECT_GT(chunks.size(), 1);
    QTextDocument whole;
    QTextCursor cursor(&whole);
    for (qsizetype index = 0; index < chunks.size(); ++index) {
        // Inserted HTML continues the block the cursor stands in. Without a new block between two
        // chunks, the last paragraph of one and the first of the next would run together on one
        // line.
        if (index > 0)
            cursor.insertBlock();
        cursor.insertHtml(chunks[index]);
    }
    const QString text = whole.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Paragraph 0 with some words")));
    EXPECT_TRUE(text.contains(QStringLiteral("Paragraph 399 with some words")));
    // Exactly 400: a paragraph dropped at a chunk's edge gives fewer, and one repeated in two
    // chunks gives more. The two checks before it look at the first and last paragraph, whose
    // asterisks must have become formatting.
    EXPECT_EQ(text.count(QStringLiteral("Paragraph ")), 400);
    EXPECT_TRUE(text.contains(QStringLiteral("third")));
}

TEST(ChatLongTextTest, TheBeginningAndThePagesCutAtLinesAndNeverInsideACharacter)
{
    const QString line = QStringLiteral("A line of a long message \U0001F600 with an emoji in it.\n");
    QString lines;
    while (lines.size() < 100000)
        lines += line;
    // One line of a hundred thousand characters, an emoji on every cut a count of code units makes.
    QString oneLine;
    // One emoji is two UTF-16 code units, so 50,000 of them make exactly 100,000 units: high
    // surrogates at even positions, low ones at odd. A cut after an odd number of units, say
    // 4,001, would split a character, and there is no line end to cut at instead.
    while (oneLine.size() < 100000)
        oneLine += QStringLiteral("\U0001F600");
    const struct
    {
        const char *what;
        QString text;
        bool cutAtLines;
    } cases[] = {{"lines", lines, true}, {"one line of emoji", oneLine, false}};
    for (const auto &testCase : cases) {
        const QString &text = testCase.text;
        const QString beginning = ChatLongText::beginning(text);
        EXPECT_TRUE(text.startsWith(beginning)) << testCase.what;
        // The beginning need not be exactly shownCharacters long, because its cut may move to a
        // line end or off the middle of an emoji. Half to twice that number is the room it has.
        // The fifty-megabyte test relies on the same upper bound.
        EXPECT_LE(beginning.size(), 2 * ChatLongText::shownCharacters) << testCase.what;
        EXPECT_GE(beginning.size(), ChatLongText::shownCharacters / 2) << testCase.what;
        // A high surrogate as the last unit would mean that the other half of its character was
        // cut off.
        EXPECT_FALSE(beginning.back().isHighSurrogate()) << testCase.what;
        if (testCase.cutAtLines)
            EXPECT_TRUE(beginning.endsWith(QLatin1Char('\n'))) << testCase.what;

        const QList<qsizetype> starts = ChatLongText::pageStarts(text);
        ASSERT_FALSE(starts.isEmpty());
        EXPECT_EQ(starts.front(), 0);
        QString rebuilt;
        for (qsizetype page = 0; page < starts.size(); ++page) {
            // pageStarts gives offsets only. A page ends where the next one starts, and the last
            // one ends with the text: starts of 0, 900 and 1,800 in a text of 2,000 units make
            // pages of 900, 900 and 200.
            const qsizetype end = page + 1 < starts.size() ? starts[page + 1] : text.size();
            // Unlike the beginning, a page may not stretch past its limit to reach a line end; the
            // cut has to move back. The check after it asks that each page holds something, which
            // also means that the offsets rise strictly.
            EXPECT_LE(end - starts[page], ChatLongText::pageCharacters) << testCase.what;
            EXPECT_GT(end, starts[page]) << testCase.what;
            EXPECT_FALSE(text.at(end - 1).isHighSurrogate()) << testCase.what << " page " << page;
            // The last page is left out of this rule, since it ends wherever the text ends, with
            // or without a line break.
            if (testCase.cutAtLines && end < text.size())
                EXPECT_TRUE(text.at(end - 1) == QLatin1Char('\n')) << testCase.what << " page " << page;
            rebuilt += text.mid(starts[page], end - starts[page]);
        }
        EXPECT_EQ(rebuilt, text) << testCase.what;
    }
    // A short message is shown whole, and is one page.
    EXPECT_EQ(ChatLongText::beginning(line), line);
    EXPECT_FALSE(ChatLongText::isLong(line));
    EXPECT_EQ(ChatLongText::pageStarts(line), QList<qsizetype>{0});
}

class ChatTranscriptViewsTest : public ::testing::Test
{
protected:
    // A destructor's body runs before the members are destroyed. Waiting here lets work on the
    // global thread pool finish while the harness, the log and the temporary home still exist.
    ~ChatTranscriptViewsTest() override { QThreadPool::globalInstance()->waitForDone(); }

    // The view model that the harness's views show. Tests change the chat through it and then look
    // at the items, so a check on screen also covers the way from the state to the view.
    InstallerViewModel &state() { return harness.state(); }

    QQuickItem *showChat()
    {
        QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Chat\n"
                                        "OpenClawChat { width: 1300; height: 800; refreshesWhenShown: false }");
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Callers therefore check the pointer again with ASSERT_NE before they
        // use it.
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }

    // The bubble of the row, once the list has made it.
    QQuickItem *bubble(QQuickItem *view, int row)
    {
        QQuickItem *list = findItem(view, QStringLiteral("transcriptList"));
        // A list view makes items just for the rows in and near its viewport. Moving the row to
        // the top (mode 0 is ListView.Beginning) and rendering gives the list the chance to make
        // it; without that, itemAtIndex would return null for a row far away.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
        harness.render();
        QQuickItem *item = nullptr;
        // The item belongs to the list, which may destroy it once its row is scrolled away. Use
        // the pointer while the row stays near the viewport, and ask again after moving to a
        // distant row or changing the rows.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        return item;
    }

    // An item that was not created counts as not shown, the same as a hidden one. isVisible also
    // takes the parents into account, so a visible chip inside a hidden row gives false. Where a
    // test needs "was not even made", it compares findItem with nullptr.
    static bool shown(QQuickItem *root, const char *name)
    {
        QQuickItem *item = findItem(root, QString::fromLatin1(name));
        return item && item->isVisible();
    }

    // Returns nothing, so running out of time is no failure by itself. Callers repeat the
    // condition in an EXPECT afterwards. With a condition that stays false it is a plain pause, as
    // in the tests that wait for fetches that must not come.
    void waitFor(const std::function<bool()> &done, int milliseconds = 60000) { MainThreadWait::until(done, milliseconds); }

    // Members are made in this order and destroyed in reverse: the home and the log exist before
    // the harness is built and outlast it.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(ChatTranscriptViewsTest, BubblesShowTheirChipsMenusAndDetails)
{
    // The model name carries spaces on both sides and must appear trimmed in its chip. The third
    // message has a model name of only spaces, which must give no chip at all. The role is plain
    // "assistant", yet a tool chip reading "Shell" is expected.
    ChatMessage toolReply = ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("Ran the shell command for you. ") + secretKey,
                                              QStringLiteral("12.1s · 340 tokens"), QStringLiteral("  openrouter/a/b  "));
    toolReply.pinned = true;
    const ChatMessage question = ChatMessage::make(QStringLiteral("user"), QStringLiteral("Please run it"));
    const ChatMessage reply = ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("All done."),
                                                QStringLiteral("2.0s · 12 tokens"), QStringLiteral("   "));
    state().chat()->setChatMessages({question, toolReply, reply});
    for (const char *appearance : {"dark", "light"}) {
        harness.setAppearance(QString::fromLatin1(appearance));
        // Both passes must start with the details unfolded, whatever the state was before, since
        // the first checks look for chips and a details line that clean view hides.
        state().chat()->setChatCleanViewEnabled(false);
        QQuickItem *view = showChat();
        ASSERT_NE(view, nullptr);
        QQuickItem *user = bubble(view, 0);
        QQuickItem *answer = bubble(view, 1);
        ASSERT_NE(user, nullptr);
        ASSERT_NE(answer, nullptr);
        EXPECT_FALSE(shown(user, "modelChip"));
        EXPECT_FALSE(shown(user, "toolChip"));
        EXPECT_TRUE(shown(answer, "modelChip"));
        EXPECT_EQ(findItem(answer, QStringLiteral("modelChip"))->property("text").toString(), QStringLiteral("openrouter/a/b"));
        EXPECT_TRUE(shown(answer, "toolChip"));
        EXPECT_EQ(findItem(answer, QStringLiteral("toolChip"))->property("text").toString(), QStringLiteral("Shell"));
        EXPECT_TRUE(shown(answer, "pinnedChip"));
        EXPECT_TRUE(shown(answer, "detailsLine"));
        EXPECT_FALSE(shown(answer, "showDetailsButton"));
        EXPECT_FALSE(shown(bubble(view, 2), "modelChip")) << "a model name of only spaces";
        // The menus offer what their message's role allows.
        for (const auto &[item, count] : {std::pair{user, 4}, std::pair{answer, 5}}) {
            // Emits the button's signal directly, with no mouse and no regard to whether the
            // button is enabled. That is why the enabled state is checked separately further down.
            QMetaObject::invokeMethod(findItem(item, QStringLiteral("actionsButton")), "clicked");
            // The menu is a popup and not an item in the visual tree, so it is looked up among the
            // QObject children instead of with findItem.
            QObject *menu = item->findChild<QObject *>(QStringLiteral("actionsMenu"));
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->property("count").toInt(), count);
        }

        // While a turn runs the menu waits; copying does not, and never copies a secret.
        state().chat()->setChatIsSending(true);
        EXPECT_FALSE(findItem(answer, QStringLiteral("actionsButton"))->isEnabled());
        QQuickItem *copy = findItem(answer, QStringLiteral("copyButton"));
        EXPECT_TRUE(copy->isEnabled());
        QMetaObject::invokeMethod(copy, "clicked");
        // Only the start is compared, because what the masking writes in place of the key is not
        // this test's concern. The next line asks that the key itself is gone.
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Ran the shell command for you.")));
        EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(secretKey));
        state().chat()->setChatIsSending(false);
        EXPECT_TRUE(findItem(answer, QStringLiteral("actionsButton"))->isEnabled());

        // Clean view hides the tool reply and folds the details of the others behind "Show
        // details", which ends it.
        state().chat()->setChatCleanViewEnabled(true);
        // Asked for again, since clean view changes what the row shows and the earlier pointer
        // need not be the item that now stands there.
        QQuickItem *plain = bubble(view, 1);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(findItem(plain, QStringLiteral("bubbleLabel"))->property("text").toString(), QStringLiteral("OpenClaw"));
        EXPECT_FALSE(shown(plain, "toolChip"));
        EXPECT_FALSE(shown(plain, "detailsLine"));
        QQuickItem *details = findItem(plain, QStringLiteral("showDetailsButton"));
        ASSERT_TRUE(details && details->isVisible());
        QMetaObject::invokeMethod(details, "clicked");
        EXPECT_FALSE(state().chat()->chatCleanViewEnabled());
    }

    // The menu's items act on their message: unpinning removes the chip.
    ChatTranscriptActions actions;
    // A second pair of actions and model, made here without a view but attached to the same chat.
    // What the actions change in the state must come back through the model as a signal.
    actions.setState(state().chat());
    ChatTranscriptModel transcript;
    transcript.setState(state().chat());
    // The spy has to be listening before the action runs, or the change would go unrecorded.
    QSignalSpy changed(&transcript, &QAbstractItemModel::dataChanged);
    // "pin" works as a switch: this message was made pinned, so triggering it unpins it. Messages
    // are named by their id written without braces.
    actions.trigger(QStringLiteral("pin"), toolReply.id.toString(QUuid::WithoutBraces));
    EXPECT_FALSE(state().chat()->chatMessages().at(1).pinned);
    // Only the pin changed: a formatted reply stays as it is shown.
    ASSERT_FALSE(changed.isEmpty());
    // Argument 2 of dataChanged is the list of changed roles. An empty list would mean that every
    // role may have changed, and a list with the text's role would have the reply formatted again,
    // so it must hold the pin role and nothing else.
    for (const QList<QVariant> &change : changed)
        EXPECT_EQ(change.at(2).value<QList<int>>(), QList<int>{ChatTranscriptModel::PinnedRole});
    actions.trigger(QStringLiteral("edit"), question.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(state().chat()->chatInput(), QStringLiteral("Please run it"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatTranscriptViewsTest, AFailedTurnShowsItsRecoveryCard)
{
    const ChatMessage failure = ChatMessage::make(QStringLiteral("error"), QStringLiteral("Error: request timed out\nAuthorization: Bearer ") + secretKey,
                                                  std::nullopt, QStringLiteral("openrouter/a/b"));
    state().chat()->setChatMessages({failure});
    // The same classification as the card's, made from the same text, gives the expected title and
    // label. The test then holds when their wording changes.
    const ChatRecoveryPlan plan = ChatRecoveryPlan::classify(failure.text);
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    QQuickItem *card = bubble(view, 0);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(shown(card, "modelChip"));
    EXPECT_FALSE(shown(card, "toolChip"));
    // The card takes the place of the message's text; the raw error can be read under the
    // technical details.
    EXPECT_FALSE(shown(card, "bubbleText"));
    EXPECT_EQ(findItem(card, QStringLiteral("recoveryTitle"))->property("text").toString(), plan.title);
    // Both buttons are kept across the state changes below, so those changes have to update the
    // card in place. If one of them rebuilt the row, these pointers would no longer be valid.
    QQuickItem *first = findItem(card, QStringLiteral("recoveryFirstButton"));
    QQuickItem *help = findItem(card, QStringLiteral("recoveryHelpButton"));
    EXPECT_EQ(first->property("text").toString(), plan.primaryActionLabel);

    // The details open folded, and never show the secret.
    EXPECT_FALSE(shown(card, "technicalDetails"));
    QMetaObject::invokeMethod(findItem(card, QStringLiteral("technicalDetailsToggle")), "clicked");
    EXPECT_TRUE(shown(card, "technicalDetails"));
    const QString details = findItem(card, QStringLiteral("technicalDetails"))->property("text").toString();
    EXPECT_TRUE(details.startsWith(QStringLiteral("Error: request timed out")));
    EXPECT_FALSE(details.contains(secretKey));

    // Its repair running: "Recovering...", help waits; a turn sending: the repair button waits.
    state().chat()->setChatRecoveryMessageID(failure.id);
    EXPECT_EQ(first->property("text").toString(), QStringLiteral("Recovering..."));
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(help->isEnabled());
    // The repair has to be over before the sending state is tried: while it runs the label reads
    // "Recovering...", and the next check expects the plan's own label back.
    state().chat()->setChatRecoveryMessageID(std::nullopt);
    state().chat()->setChatIsSending(true);
    EXPECT_EQ(first->property("text").toString(), plan.primaryActionLabel);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(help->isEnabled());
    state().chat()->setChatIsSending(false);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatTranscriptViewsTest, AStoredMessageThatCannotBeReadIsOneLineWithNoRecovery)
{
    state().chat()->setChatMessages({ChatMessage::make(QStringLiteral("user"), QStringLiteral("Before")),
                                     ChatMessage::unreadableStandIn(1, QStringLiteral("entry-2"))});
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    QQuickItem *standIn = bubble(view, 1);
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(shown(standIn, "bubbleText"));
    EXPECT_EQ(findItem(standIn, QStringLiteral("bubbleText"))->property("text").toString(), ChatMessage::unreadableText());
    // Nothing failed that a repair could mend: no recovery card.
    EXPECT_FALSE(shown(standIn, "recoveryCard"));
    // Stricter than the line before: the parts of a recovery card must not exist at all, hidden or
    // not.
    EXPECT_EQ(findItem(standIn, QStringLiteral("recoveryTitle")), nullptr);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatTranscriptViewsTest, AttachedImagesShowWhenTheyLoadAndTheirNameAlways)
{
    const QString picture = home.path() + QStringLiteral("/chat-shot.png");
    // At 400 pixels the picture is wider than the 280 a bubble allows, so the width check below
    // shows that it is scaled down. A picture under 280 would pass without any scaling.
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    state().chat()->setChatMessages({ChatMessage::make(QStringLiteral("user"), QStringLiteral("Look"), std::nullopt, std::nullopt, picture),
                             ChatMessage::make(QStringLiteral("user"), QStringLiteral("Gone"), std::nullopt, std::nullopt,
                                               home.path() + QStringLiteral("/deleted.png"))});
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    QQuickItem *present = bubble(view, 0);
    waitFor([&] { return shown(present, "messageImage"); });
    EXPECT_TRUE(shown(present, "messageImage"));
    EXPECT_LE(findItem(present, QStringLiteral("messageImage"))->width(), 280);
    EXPECT_EQ(findItem(present, QStringLiteral("imageFileName"))->property("text").toString(), QStringLiteral("chat-shot.png"));
    // The file was never written, so no picture can appear. The name still has to be there, taken
    // from the last part of the path.
    QQuickItem *missing = bubble(view, 1);
    EXPECT_FALSE(shown(missing, "messageImage"));
    EXPECT_EQ(findItem(missing, QStringLiteral("imageFileName"))->property("text").toString(), QStringLiteral("deleted.png"));
}

// A loopback server that only counts who connects: a view that fetches what a text names shows up
// in its count.
struct ConnectionCounter
{
    ConnectionCounter()
    {
        // No port is given, so the system picks a free one and parallel runs do not collide.
        // base() reads that port, which makes sense only once listening has begun.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left. A connection counts even if no request follows. The count moves only
            // while this thread's event loop runs, which is why the tests pause before reading it.
            // The handler captures this, so the counter must stay where it was made.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++requests;
                socket->close();
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    QTcpServer server;
    int requests = 0;
};

TEST_F(ChatTranscriptViewsTest, AReplyFetchesNothingItNames)
{
    ConnectionCounter counter;
    int &requests = counter.requests;
    const QString base = counter.base();
    // Three ways to name an address: a Markdown image, a raw tag and a link. The single arg fills
    // all the %1 places, so any fetch would reach the counter.
    state().chat()->setChatMessages({ChatMessage::make(QStringLiteral("assistant"),
                                               QStringLiteral("A chart: ![x](%1/x.png)\n\n<img src=\"%1/y.png\">\n\n"
                                                              "Some *emphasis* and [a link](%1/page).")
                                                   .arg(base))});
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    QQuickItem *reply = bubble(view, 0);
    ASSERT_NE(reply, nullptr);
    // That nothing happens cannot be waited for, so the test gives a fetch half a second to
    // arrive. Reading the count at once would give zero even for a view that does fetch.
    waitFor([] { return false; }, 500);
    harness.render();
    EXPECT_EQ(requests, 0);
    QQuickItem *text = findItem(reply, QStringLiteral("replyText"));
    ASSERT_NE(text, nullptr);
    QVariant shownText;
    // The item found as "replyText" only carries the real reply view in its "item" property, so
    // calls go to that one. shownText is declared in QML, which is why its result comes back as a
    // QVariant.
    QMetaObject::invokeMethod(text->property("item").value<QQuickItem *>(), "shownText", Q_RETURN_ARG(QVariant, shownText));
    const QString html = shownText.toString();
    EXPECT_TRUE(html.contains(QStringLiteral("<a href"))) << html.toStdString();
    const QQuickItem *firstPart = nullptr;
    // Having an "html" property tells the text parts from the view's other children. There is no
    // break, so with several parts the loop would end on the last one.
    for (QQuickItem *child : text->property("item").value<QQuickItem *>()->childItems())
        if (child->property("html").isValid())
            firstPart = child;
    ASSERT_NE(firstPart, nullptr);
    EXPECT_FALSE(firstPart->property("text").toString().contains(QLatin1String(ChatRenderedText::linkColourPlaceholder)));
    EXPECT_TRUE(html.contains(QStringLiteral("font-style:italic"))) << html.toStdString();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatTranscriptViewsTest, TitlesAndDetailsFetchNothingTheyName)
{
    // Titles come from the user and from conversations; each shows as the text it is.
    ConnectionCounter counter;
    // The first arg fills %1, the lowest number, and leaves %2 for later. image.arg("filed") then
    // ends in "/filed.png", so each title and message names an address of its own.
    const QString image = QStringLiteral("<img src=\"%1/%2.png\">").arg(counter.base());
    ChatProject project = ChatProject::fresh(1);
    project.title = image.arg(QStringLiteral("project"));
    ChatSession filed = ChatSession::fresh(image.arg(QStringLiteral("filed")));
    filed.projectID = project.id;
    filed.messages = {ChatMessage::make(QStringLiteral("user"), image.arg(QStringLiteral("detail")))};
    ChatSession unfiled = ChatSession::fresh(image.arg(QStringLiteral("unfiled")));
    state().chat()->setChatProjects({project});
    // The project is unfolded so that the discussion filed in it has its title on screen as well.
    // In a folded project that title would not be put to the test.
    state().chat()->setExpandedChatProjectIDs({project.id});
    state().chat()->setChatSessions({filed, unfiled});
    state().chat()->setSelectedChatSessionID(unfiled.id);

    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    waitFor([] { return false; }, 500);
    harness.render();
    EXPECT_EQ(counter.requests, 0);
    QQuickItem *title = findItem(view, QStringLiteral("sessionTitle"));
    ASSERT_NE(title, nullptr);
    // The tag has to be there as literal text. A title read as rich text could pass the count by
    // failing to load, but this shows that the words themselves reach the item.
    EXPECT_TRUE(title->property("text").toString().startsWith(QLatin1String("<img")));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatTranscriptViewsTest, TheNewestMessageAndAnotherDiscussionScrollIntoView)
{
    QList<ChatMessage> messages;
    // Sixty rows are more than a view 800 high can show, so its beginning and its end are
    // different places. The ASSERT_FALSE lines below depend on that.
    for (int row = 0; row < 60; ++row)
        messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Message %1").arg(row)));
    state().chat()->setChatMessages(messages);
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    QQuickItem *list = findItem(view, QStringLiteral("transcriptList"));
    auto atEnd = [list] { return list->property("atYEnd").toBool(); };
    waitFor(atEnd);
    EXPECT_TRUE(atEnd());

    // From half a page above the end it eases there rather than jumping.
    list->setProperty("contentY", list->property("contentY").toDouble() - list->height() / 2);
    ASSERT_FALSE(atEnd());
    state().chat()->appendChatMessage(ChatMessage::make(QStringLiteral("user"), QStringLiteral("The newest")), state().chat()->activeChatSessionID());
    // One round of events is enough for the list to notice the new row but not for the movement to
    // finish. Being at the end already would mean that it had jumped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(atEnd());
    waitFor(atEnd);
    EXPECT_TRUE(atEnd());
    // From the top it goes there without passing every row on the way.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    ASSERT_FALSE(atEnd());
    state().chat()->appendChatMessage(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Newer still")), state().chat()->activeChatSessionID());
    waitFor(atEnd);
    EXPECT_TRUE(atEnd());

    // The thinking row comes into view too.
    state().chat()->setChatIsSending(true);
    // Both conditions are needed together: the list may still be at its end from the step before,
    // when the thinking row has not yet been made.
    waitFor([&] { return atEnd() && shown(view, "thinkingRow"); });
    EXPECT_TRUE(atEnd());
    state().chat()->setChatIsSending(false);

    // Kept now, because newChatSession makes another discussion the active one.
    const QString first = state().chat()->activeChatSessionID();
    state().chat()->newChatSession();
    state().chat()->setChatMessages(messages);
    // The second discussion is left at its top, with the same sixty messages as before. Returning
    // to the first must therefore move the list to the end, and cannot pass by keeping an old
    // position.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    state().chat()->setSelectedChatSessionID(first);
    waitFor(atEnd);
    EXPECT_TRUE(atEnd());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatTranscriptViewsTest, AMegabyteReplyEntersTenThousandMessagesWithoutFreezingTheWindow)
{
    QList<ChatMessage> messages;
    // Users and assistants take turns, so half of the rows go through the reply formatting. They
    // fill rows 0 to 9,999, and the big reply appended later is row 10,000, the index asked for
    // below.
    for (int row = 0; row < 10000; ++row)
        messages.append(ChatMessage::make(row % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                          QStringLiteral("Message *%1*").arg(row)));
    state().chat()->setChatMessages(messages);
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    harness.render();

    QString reply;
    // The number in each line is the length so far, which makes the lines differ from one another.
    // The loop ends with the first line that reaches a million characters.
    while (reply.size() < 1000000)
        reply += QStringLiteral("A line of the long reply with **bold** and `code` in it, number %1.\n\n").arg(reply.size());
    const ChatMessage big = ChatMessage::make(QStringLiteral("assistant"), reply);

    // How long the UI thread worked between two ticks of a 16 ms timer: its own CPU time, so that
    // a machine busy with other work (which delays the tick without the window doing anything)
    // does not count as the window freezing.
    const auto threadMilliseconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    };
    qint64 last = 0;
    qint64 worstGap = 0;
    QTimer ticker;
    ticker.setInterval(16);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = threadMilliseconds();
        // If the thread used 40 ms of its own time between two ticks, the gap is 40, however much
        // later than 16 ms the tick came. Only the largest gap is kept.
        worstGap = std::max(worstGap, now - last);
        last = now;
    });
    // This call runs before the starting time is taken, so its cost is not in worstGap. What an
    // append costs is measured by the rounds at the end of the test.
    state().chat()->appendChatMessage(big, state().chat()->activeChatSessionID());
    // From then on the reply is rendered and enters its view while the window keeps answering.
    last = threadMilliseconds();
    ticker.start();
    QQuickItem *text = nullptr;
    waitFor(
        [&] {
            // Each step may still be missing: the row until the list makes it, the inner view
            // until it is loaded, the chunks until the rendering is done. An empty chunk list must
            // not count as finished, since 0 shown of 0 would match. The search runs on the UI
            // thread, so it is part of the measured time too.
            QQuickItem *list = findItem(view, QStringLiteral("transcriptList"));
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 10000));
            QQuickItem *loader = row ? findItem(row, QStringLiteral("replyText")) : nullptr;
            text = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
            const QVariantList chunks = text ? text->property("chunks").toList() : QVariantList();
            return !chunks.isEmpty() && text->property("shown").toInt() == chunks.size();
        },
        60000);
    ticker.stop();
    ASSERT_NE(text, nullptr);
    // With a single chunk the time limit below would say nothing about entering a reply piece by
    // piece.
    EXPECT_GT(text->property("chunks").toList().size(), 1);
    // Entering the whole reply at once would hold the thread for seconds; each chunk takes a few
    // tens of milliseconds.
    EXPECT_LT(worstGap, 300) << "the UI thread worked for " << worstGap << " ms without answering its timer";

    // Storing the conversation, megabyte reply and all, must not hold the UI thread either: the
    // append of a short message costs about half the store it hands to a worker (publishing ten
    // thousand messages anew; on a busy machine, whose caches the other work shares, nearer to
    // nine tenths), and an append that stored the conversation itself would cost more than the
    // whole store. Both are timed on this thread under the same load, three rounds each, and their
    // middle rounds compared, so that one busy moment of the machine decides nothing.
    // (chat_conversation_bench has the figures.)
    std::array<qint64, 3> appendRounds{};
    std::array<qint64, 3> storeRounds{};
    // Append and store take turns, so both meet the same load on the machine. Each round adds one
    // short message, which hardly changes what the next round stores.
    for (size_t round = 0; round < appendRounds.size(); ++round) {
        const qint64 beforeAppend = threadMilliseconds();
        state().chat()->appendChatMessage(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Thanks, and one more thing.")),
                                  state().chat()->activeChatSessionID());
        appendRounds[round] = threadMilliseconds() - beforeAppend;
        const qint64 beforeStore = threadMilliseconds();
        // An in-memory store, new in each round, leaves the work of storing the conversation and
        // keeps the disk and earlier contents out of the figure.
        const std::unique_ptr<platform::Preferences> store = platform::Preferences::makeInMemory();
        ChatStore::persistChatSessions(*store, state().chat()->chatSessions());
        storeRounds[round] = threadMilliseconds() - beforeStore;
    }
    // Sorting puts the middle round at index 1: times of 40, 300 and 45 ms become 40, 45 and 300,
    // and 45 is compared. A single slow round cannot decide the result.
    std::sort(appendRounds.begin(), appendRounds.end());
    std::sort(storeRounds.begin(), storeRounds.end());
    EXPECT_LT(appendRounds[1], storeRounds[1])
        << "an append held the UI thread for " << appendRounds[1] << " ms; storing the conversation takes "
        << storeRounds[1] << " ms";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// How long the UI thread worked between two ticks of a 16 ms timer, the worst gap while it ticks:
// the thread's own CPU time, so that a machine busy with other work (which delays the tick without
// the window doing anything) does not count as the window freezing.
class ThreadGapMeter
{
public:
    ThreadGapMeter()
    {
        ticker.setInterval(16);
        // The handler captures this, so a meter must not be copied or moved. It needs the thread's
        // event loop: while the loop stands still nothing is recorded, and the first tick
        // afterwards counts the whole stretch as one gap.
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            const qint64 now = threadMilliseconds();
            worst = std::max(worst, now - last);
            last = now;
        });
        last = threadMilliseconds();
        ticker.start();
    }
    // Counts from now on: what the test itself did on the thread since the last tick is no part
    // of the window's work.
    void resume() { last = threadMilliseconds(); }
    // Notes the worst gap since the last note under a name, and starts the next.
    void note(const char *what)
    {
        // Stores the pointer, not the text, so the names must outlive the meter; string literals
        // do. The clock is not read here: work since the last tick belongs to the next phase,
        // unless resume() drops it first.
        phases.append({what, worst});
        worst = 0;
    }
    // CPU time of the calling thread alone, cut to whole milliseconds. A difference of two
    // readings means something only if both were taken on the same thread.
    static qint64 threadMilliseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    QTimer ticker;
    qint64 last = 0;
    qint64 worst = 0;
    QList<std::pair<const char *, qint64>> phases;
};

TEST_F(ChatTranscriptViewsTest, AFiftyMegabyteMessageShowsItsBeginningAndReadsWholeWithoutHoldingTheWindow)
{
    const QString line = QStringLiteral("A line of the very long message, with **bold** words and `code` to fill it up.\n");
    // The division rounds down and the added one makes up for it. The line has 79 characters:
    // 52,428,800 / 79 gives 663,655, and 663,656 lines make 52,428,824 characters, just over the
    // fifty megabytes.
    QString text = line.repeated(50 * 1024 * 1024 / line.size() + 1);
    // The key stands on the line before the last, far beyond the beginning that a bubble shows.
    // Only reading the end in the viewer or copying the whole message brings it up.
    text += QStringLiteral("OPENROUTER_API_KEY=") + secretKey + QStringLiteral("\nThe end.");
    const ChatMessage question = ChatMessage::make(QStringLiteral("user"), text);
    const ChatMessage reply = ChatMessage::make(QStringLiteral("assistant"), text);
    // The view is first built around a short message, so that the cost of making it stays out of
    // the measured phases.
    state().chat()->setChatMessages({ChatMessage::make(QStringLiteral("user"), QStringLiteral("Hello"))});
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    harness.render();

    // From the discussion's arrival to the whole read and copied, the window keeps answering.
    state().chat()->setChatMessages({question, reply});
    // Taken from the stored message, because that is the total the note under the bubble quotes.
    const qsizetype whole = state().chat()->chatMessages().at(0).text.size();
    ThreadGapMeter gaps;
    harness.render();
    QQuickItem *user = bubble(view, 0);
    ASSERT_NE(user, nullptr);
    gaps.note("showing the discussion");
    // The bubbles lay out the beginning only, and say so.
    const QString beginning = findItem(user, QStringLiteral("bubbleText"))->property("text").toString();
    EXPECT_TRUE(text.startsWith(beginning));
    EXPECT_LE(beginning.size(), 2 * ChatLongText::shownCharacters);
    EXPECT_TRUE(shown(user, "cutMessageRow"));
    // The numbers are written the English way whatever the system's language, so 1234567 reads
    // 1,234,567.
    EXPECT_EQ(findItem(user, QStringLiteral("cutMessageNote"))->property("text").toString(),
              QStringLiteral("Showing the first %1 of %2 characters.")
                  .arg(QLocale(QLocale::English).toString(beginning.size()), QLocale(QLocale::English).toString(whole)));
    // The comparisons above read large strings on the UI thread. Without this the test's own work
    // would be charged to the reply's phase; the same goes for the later calls.
    gaps.resume();
    QQuickItem *answer = bubble(view, 1);
    ASSERT_NE(answer, nullptr);
    QQuickItem *replyText = nullptr;
    waitFor([&] {
        QQuickItem *loader = findItem(answer, QStringLiteral("replyText"));
        replyText = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
        const QVariantList chunks = replyText ? replyText->property("chunks").toList() : QVariantList();
        return !chunks.isEmpty() && replyText->property("shown").toInt() == chunks.size();
    });
    gaps.note("rendering the reply's beginning");
    ASSERT_NE(replyText, nullptr);
    EXPECT_TRUE(shown(answer, "cutMessageRow"));
    QVariant html;
    QMetaObject::invokeMethod(replyText, "shownText", Q_RETURN_ARG(QVariant, html));
    QTextDocument rendered;
    // The HTML is read back into a document so that its visible characters are counted and not its
    // tags and styles. The limit is the one for the plain text of the user's bubble.
    rendered.setHtml(html.toString());
    EXPECT_LE(rendered.characterCount(), 2 * ChatLongText::shownCharacters);
    EXPECT_TRUE(rendered.toPlainText().startsWith(QStringLiteral("A line of the very long message, with bold words")));

    // "Show whole message" opens the viewer, which makes its pages on a worker and lays out only
    // those on view, down to the last.
    gaps.resume();
    QMetaObject::invokeMethod(findItem(answer, QStringLiteral("showWholeMessage")), "clicked");
    QObject *viewer = view->findChild<QObject *>(QStringLiteral("wholeMessageViewer"));
    ASSERT_NE(viewer, nullptr);
    // The viewer is a popup, so its items are reached through its contentItem. The test first
    // waits until it reports itself open, then until the worker has delivered pages.
    waitFor([&] { return viewer->property("opened").toBool(); });
    QQuickItem *pages = findItem(viewer->property("contentItem").value<QQuickItem *>(), QStringLiteral("wholeMessagePages"));
    ASSERT_NE(pages, nullptr);
    waitFor([&] { return pages->property("count").toInt() > 0; });
    QMetaObject::invokeMethod(pages, "positionViewAtEnd");
    harness.render();
    gaps.note("opening the viewer at its end");
    // No page is longer than pageCharacters, so the text cannot fit in fewer pages than this. The
    // count covers the message as a whole, while the sum below covers only the pages that have
    // items.
    EXPECT_GE(pages->property("count").toLongLong(), text.size() / ChatLongText::pageCharacters);
    QQuickItem *contents = pages->property("contentItem").value<QQuickItem *>();
    qsizetype laidOut = 0;
    QString last;
    // The list's contentItem holds the items made so far. A child that is no page has neither
    // property and adds an empty string, so it changes nothing.
    for (QQuickItem *page : contents->childItems()) {
        laidOut += page->property("text").toString().size();
        if (page->property("page").toString().endsWith(QStringLiteral("The end.")))
            last = page->property("text").toString();
    }
    EXPECT_LT(laidOut, 100 * ChatLongText::pageCharacters);
    EXPECT_TRUE(last.endsWith(QStringLiteral("The end.")));
    EXPECT_FALSE(last.contains(secretKey));

    // Copying takes the message whole, its secret masked.
    QGuiApplication::clipboard()->clear();
    ChatTranscriptActions *actions = viewer->property("actions").value<ChatTranscriptActions *>();
    ASSERT_NE(actions, nullptr);
    // Connected before the click. The signal tells that the copy is finished, and reading the
    // clipboard earlier could find it still empty.
    QSignalSpy copied(actions, &ChatTranscriptActions::copied);
    gaps.resume();
    QMetaObject::invokeMethod(findItem(viewer->property("contentItem").value<QQuickItem *>(), QStringLiteral("copyWholeMessage")),
                              "clicked");
    waitFor([&] { return !copied.isEmpty(); });
    gaps.note("copying");
    gaps.ticker.stop();
    const QString clipboard = QGuiApplication::clipboard()->text();
    // The masked text may be shorter than the original. The 200 characters allowed are more than
    // the whole line with the key, and far too few for a cut message to pass.
    EXPECT_GT(clipboard.size(), text.size() - 200);
    EXPECT_TRUE(clipboard.startsWith(QStringLiteral("A line of the very long message")));
    EXPECT_TRUE(clipboard.endsWith(QStringLiteral("The end.")));
    EXPECT_FALSE(clipboard.contains(secretKey));
    // The limit is checked after the last phase and without stopping, so one run names every phase
    // that was too slow.
    for (const auto &[what, worst] : gaps.phases)
        EXPECT_LT(worst, 100) << what << ": the UI thread worked for " << worst << " ms without answering its timer";
    QMetaObject::invokeMethod(viewer, "close");
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatTranscriptViewsTest, MemoryPanelFollowsScopeMemoryAndTheTurn)
{
    // A model of the test's own, attached to the chat without a view. The checks read it straight
    // after each change of the state, with no waiting in between.
    ChatMemoryPanelModel panel;
    panel.setState(state().chat());
    // A chat in no project, memory on, nothing remembered.
    EXPECT_EQ(panel.title(), state().chat()->activeMemoryScopeLabel());
    EXPECT_EQ(panel.scopeIcon(), QStringLiteral("memorychip"));
    EXPECT_FALSE(panel.inProject());
    EXPECT_EQ(panel.forgetTooltip(), QStringLiteral("Forget chat memory"));
    EXPECT_EQ(panel.subtitle(), QStringLiteral("Visible context used for this chat."));
    EXPECT_TRUE(panel.brief().isEmpty());
    EXPECT_TRUE(panel.pinned().isEmpty());

    // Paused with nothing remembered: forgetting has nothing to clear; the switch still works.
    state().chat()->setChatMemoryEnabled(false);
    EXPECT_EQ(panel.subtitle(), QStringLiteral("Memory is paused for new messages."));
    EXPECT_EQ(panel.switchIcon(), QStringLiteral("circle"));
    EXPECT_EQ(panel.switchTooltip(), QStringLiteral("Enable memory"));
    EXPECT_FALSE(panel.forgetEnabled());
    EXPECT_TRUE(panel.buttonsEnabled());
    EXPECT_TRUE(panel.showsEmptyText());
    // One saved note is enough for there to be something to forget, even while memory is paused.
    state().chat()->setChatSavedNotes({QStringLiteral("a note")});
    EXPECT_TRUE(panel.forgetEnabled());
    panel.toggleMemory();
    EXPECT_TRUE(state().chat()->chatMemoryEnabled());

    // In a project: its brief only when it has text, at most five pins, and pins without lines
    // leave out the empty text.
    state().chat()->setChatSavedNotes({});
    state().chat()->newChatProject();
    // A copy: changing its brief does nothing until setChatProjects puts it back. The same copy is
    // used again below for the second brief.
    ChatProject project = state().chat()->chatProjects().first();
    project.brief = QStringLiteral("   \n ");
    state().chat()->setChatProjects({project});
    // Moving the active discussion is what turns the panel from chat to project scope; the icon,
    // the tooltip and the subtitle follow.
    state().chat()->moveChatSession(state().chat()->activeChatSessionID(), project.id);
    EXPECT_TRUE(panel.inProject());
    EXPECT_EQ(panel.scopeIcon(), QStringLiteral("folder.badge.gearshape"));
    EXPECT_EQ(panel.forgetTooltip(), QStringLiteral("Forget project memory"));
    EXPECT_EQ(panel.subtitle(), QStringLiteral("Shared context for every discussion in this project."));
    EXPECT_TRUE(panel.brief().isEmpty());
    project.brief = QStringLiteral("  Grow tomatoes  ");
    state().chat()->setChatProjects({project});
    // The spaces are kept. Trimming serves to decide whether there is a brief at all, so "   \n "
    // counted as none, while this one is returned just as it was written.
    EXPECT_EQ(panel.brief(), QStringLiteral("  Grow tomatoes  "));

    state().chat()->setChatMemoryEnabled(false);
    QList<ChatMessage> pinned;
    // Seven pins against a limit of five. With memory off there are no lines, yet the pins stay
    // visible, and they alone are enough to leave out the empty text.
    for (int number = 0; number < 7; ++number) {
        pinned.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Pin %1").arg(number)));
        pinned.last().pinned = true;
    }
    state().chat()->setChatMessages(pinned);
    EXPECT_EQ(panel.pinned().size(), 5);
    EXPECT_TRUE(panel.lines().isEmpty());
    EXPECT_FALSE(panel.showsEmptyText());

    // A running turn locks the buttons but leaves the contents, so the five pins can still be
    // read.
    state().chat()->setChatIsSending(true);
    EXPECT_FALSE(panel.buttonsEnabled());
    EXPECT_FALSE(panel.forgetEnabled());
    EXPECT_EQ(panel.pinned().size(), 5);
    state().chat()->setChatIsSending(false);

    // Shown and hidden on the screen, in both appearances.
    for (const char *appearance : {"dark", "light"}) {
        harness.setAppearance(QString::fromLatin1(appearance));
        for (bool visible : {true, false}) {
            // Set before the view is made, so each of the four rounds tests how a new view starts.
            // The brief and the pins from above are still in place, which is why the brief is
            // expected and the empty text is not.
            state().chat()->setChatMemoryPanelVisible(visible);
            QQuickItem *view = showChat();
            ASSERT_NE(view, nullptr);
            harness.render();
            EXPECT_EQ(shown(view, "memoryPanel"), visible);
            if (visible) {
                EXPECT_TRUE(shown(view, "memorySummarize"));
                EXPECT_TRUE(shown(view, "memoryBrief"));
                EXPECT_FALSE(shown(view, "memoryEmpty"));
            }
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
