// The composer's pieces: the prompt editor's keys and its silence on outside changes, the size
// warning at its threshold, the image card, the attach panel, and the Ctrl-V monitor that takes an
// image from the clipboard on the chat and developer screens only; typing into a large prompt keeps
// the window answering.
#include "chat/views/ChatComposerRules.h"
#include "chat/views/ChatPasteKeyMonitor.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/StallWatch.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using viewtest::findItem;
using Screen = InstallerViewModel::Screen;

// Holds an image and text in memory, so a test decides what a paste finds without going through
// the desktop's clipboard. The paste test puts it into the core once and then changes its image
// between cases.
class ComposerClipboard : public TextClipboard
{
public:
    void setPlainText(const QString &text) override { plainText = text; }
    QImage image() const override { return asImage; }

    QString plainText;
    // A null image stands for a clipboard that holds no picture.
    QImage asImage;
};

// A plain 8 by 6 picture, small but not null, so it counts as an image on the clipboard and can
// also be saved as a real file.
QImage composerPicture()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    // QImage leaves the pixels of a new image uninitialised, so they are filled before anything
    // saves or shows them.
    image.fill(QColor(40, 160, 90));
    return image;
}

// Control is what decides, and extra modifiers do not cancel it. Return alone, or with Shift or
// Alt, is left to the editor, and Control with another key does not submit.
TEST(ChatComposerRules, CtrlReturnSubmitsWhateverElseIsHeld)
{
    // The keypad's Enter is a key of its own and arrives with the keypad modifier, so a rule that
    // compared for exactly Return and Control would miss it.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool submits;
    } cases[] = {
        {Qt::Key_Return, Qt::ControlModifier, true},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true},
        {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::Key_Return, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::ShiftModifier, false},
        {Qt::Key_Return, Qt::AltModifier, false},
        {Qt::Key_V, Qt::ControlModifier, false},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(ChatComposerRules::submitsOnKey(testCase.key, int(testCase.modifiers)), testCase.submits)
            << testCase.key << " " << int(testCase.modifiers);
}

// The readable suffixes go in as an argument, so the cases do not depend on the image plugins of
// the machine that runs them. The result is one name filter with its patterns in a fixed order:
// the first list is alphabetical, yet its filter starts with png. A readable type the composer
// does not offer, such as svg in the second case, is left out.
TEST(ChatComposerRules, TheAttachFilterOffersOnlyTheImageTypesTheSystemReads)
{
    const struct
    {
        QList<QByteArray> readable;
        const char *filter;
    } cases[] = {
        {{"bmp", "gif", "heic", "heif", "jpeg", "jpg", "png", "tif", "tiff", "webp"},
         "Images (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp *.heic *.heif *.webp)"},
        // A plain Qt without the image format plugins: no HEIC, TIFF or WebP reader.
        {{"bmp", "gif", "jpeg", "jpg", "png", "svg"}, "Images (*.png *.jpg *.jpeg *.gif *.bmp)"},
        // One suffix a reader knows brings its type's other suffix along.
        {{"png", "heif", "tiff"}, "Images (*.png *.tif *.tiff *.heic *.heif)"},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(ChatComposerRules::imageNameFilters(testCase.readable), QStringList{QString::fromUtf8(testCase.filter)})
            << testCase.filter;
}

// The limit counts UTF-8 bytes, not characters, and 8,000 itself is already large. Below it the
// text is empty, which means no warning.
TEST(ChatComposerRules, LargePromptFromEightThousandUtf8Bytes)
{
    // A fixed locale keeps the decimal point and the unit the same on every machine. A kilobyte
    // here is 1,000 bytes: 8,000 bytes read as 8.0 kB, where a division by 1,024 would give 7.8.
    const QLocale locale = QLocale::c();
    const struct
    {
        const char *what;
        QString text;
        QString shown;
    } cases[] = {
        {"empty", QString(), QString()},
        {"7,999 ASCII bytes", QString(7999, QLatin1Char('a')), QString()},
        {"8,000 ASCII bytes", QString(8000, QLatin1Char('a')), QStringLiteral("Large prompt · 8.0 kB")},
        // Two bytes each: 3,999 of them and one ASCII letter are 7,999 bytes, 4,000 are 8,000.
        {"7,999 bytes of accents", QString(3999, QChar(0xE9)) + QLatin1Char('a'), QString()},
        {"8,000 bytes of accents", QString(4000, QChar(0xE9)), QStringLiteral("Large prompt · 8.0 kB")},
        {"half a megabyte", QString(500000, QLatin1Char('a')), QStringLiteral("Large prompt · 500.0 kB")},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(ChatComposerRules::promptSizeText(testCase.text, locale), testCase.shown) << testCase.what;

    EXPECT_EQ(ChatComposerRules::imageFileName(QStringLiteral("/tmp/shots/pasted-image-1.png")),
              QStringLiteral("pasted-image-1.png"));
    // A space and a # must survive the way from path to URL and back. An unescaped # would start
    // the URL's fragment and cut the file name short.
    EXPECT_EQ(ChatComposerRules::localPath(QUrl::fromLocalFile(QStringLiteral("/tmp/a b#c.png"))), QStringLiteral("/tmp/a b#c.png"));
    // A URL that is not a local file gives an empty path.
    EXPECT_EQ(ChatComposerRules::localPath(QUrl(QStringLiteral("https://example.invalid/x.png"))), QString());
    EXPECT_EQ(ChatComposerRules::imageUrl(QStringLiteral("/tmp/a b#c.png")).toLocalFile(), QStringLiteral("/tmp/a b#c.png"));
}

// Unlike submitting, pasting wants Control and nothing else, so even the keypad modifier beside it
// turns the key down.
TEST(ChatPasteKeyMonitor, OnlyExactlyCtrlVOnTheChatAndDeveloperScreens)
{
    EXPECT_TRUE(ChatPasteKeyMonitor::isPasteKey(Qt::Key_V, Qt::ControlModifier));
    for (Qt::KeyboardModifiers other : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::ControlModifier | Qt::ShiftModifier,
                                        Qt::ControlModifier | Qt::AltModifier, Qt::ControlModifier | Qt::MetaModifier,
                                        Qt::ControlModifier | Qt::KeypadModifier, Qt::KeyboardModifiers(Qt::MetaModifier)})
        EXPECT_FALSE(ChatPasteKeyMonitor::isPasteKey(Qt::Key_V, other)) << int(other);
    EXPECT_FALSE(ChatPasteKeyMonitor::isPasteKey(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(ChatPasteKeyMonitor::pasteTarget(Screen::Chat), ChatController::ChatImageTarget::ChatComposer);
    EXPECT_EQ(ChatPasteKeyMonitor::pasteTarget(Screen::Developer), ChatController::ChatImageTarget::DeveloperComposer);
    // These screens give no target at all, which is how the monitor knows to leave the key to
    // whatever has the focus. RoutedChat is one of them.
    for (Screen screen : {Screen::Home, Screen::Models, Screen::RoutedChat, Screen::Goals})
        EXPECT_FALSE(ChatPasteKeyMonitor::pasteTarget(screen)) << int(screen);
}

class ChatComposerViews : public ::testing::Test
{
protected:
    // This body runs before the members are destroyed, so work still in the global pool ends while
    // the view model and the temporary home exist.
    ~ChatComposerViews() override { QThreadPool::globalInstance()->waitForDone(); }

    InstallerViewModel &state() { return harness.state(); }

    // An editor whose owner keeps the text and counts the edits and sends it hears of.
    QQuickItem *showEditor(const char *extra = "")
    {
        // The text makes a round trip: the editor reports an edit, the owner stores it in bound,
        // and the binding hands it back to the editor. The extra text lands inside
        // LargePromptEditor, so a test can set one more of its properties.
        QQuickItem *view = harness.show(QByteArray(R"(
import QtQuick
import Quillmere.Chat
Item {
    width: 400; height: 120
    property string bound
    property var edits: []
    property int sends: 0
    LargePromptEditor {
        objectName: "editor"; anchors.fill: parent; placeholder: "Message OpenClaw..."; text: parent.bound
        onEdited: (text) => { parent.edits = parent.edits.concat([text]); parent.bound = text }
        onSubmitted: parent.sends += 1
        )") + extra + R"(
    }
})");
        // A gtest ASSERT cannot be used in a function that returns a value, so a failure to load
        // is only recorded here and each caller must check for null before going on.
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }

    // Members are made in this order and destroyed in reverse, so the temporary home is there
    // before the harness makes its view model and outlasts it.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

// The order matters: the outside changes come first, while the list of edits is still empty, so a
// single echo would show in it.
TEST_F(ChatComposerViews, EditorKeysAndNoEchoOfOutsideChanges)
{
    QQuickItem *view = showEditor();
    ASSERT_NE(view, nullptr);
    QQuickItem *area = findItem(view, QStringLiteral("promptTextArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->property("placeholderText").toString(), QStringLiteral("Message OpenClaw..."));

    // Set from outside: the content follows, nothing comes back.
    view->setProperty("bound", QStringLiteral("Draft"));
    EXPECT_EQ(area->property("text").toString(), QStringLiteral("Draft"));
    view->setProperty("bound", QString());
    EXPECT_EQ(area->property("text").toString(), QString());
    // An editor that reported outside changes as edits would send the owner its own text back.
    EXPECT_TRUE(view->property("edits").toStringList().isEmpty());

    area->forceActiveFocus();
    QTest::keyClick(area->window(), Qt::Key_H);
    QTest::keyClick(area->window(), Qt::Key_Return);
    QTest::keyClick(area->window(), Qt::Key_I);
    EXPECT_EQ(view->property("bound").toString(), QStringLiteral("h\ni"));
    // Each key reports one edit that carries the whole text so far, not only the new character.
    // Return without Control is an ordinary line break and is reported like any other key.
    EXPECT_EQ(view->property("edits").toStringList(), (QStringList{QStringLiteral("h"), QStringLiteral("h\n"), QStringLiteral("h\ni")}));

    // Ctrl+Return, with Shift too, sends and inserts nothing.
    QTest::keyClick(area->window(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(area->window(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->property("sends").toInt(), 2);
    EXPECT_EQ(view->property("bound").toString(), QStringLiteral("h\ni"));
    // The log gathers messages while the view runs, so a QML warning fails the test even when
    // every value is right.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// With submits off, the shortcut must not fall through to the text area either, or it would leave
// a line break in the prompt.
TEST_F(ChatComposerViews, WithoutASubmitActionCtrlReturnDoesNothing)
{
    QQuickItem *view = showEditor("submits: false");
    ASSERT_NE(view, nullptr);
    QQuickItem *area = findItem(view, QStringLiteral("promptTextArea"));
    area->forceActiveFocus();
    QTest::keyClick(area->window(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(view->property("sends").toInt(), 0);
    EXPECT_EQ(view->property("bound").toString(), QString());
}

TEST_F(ChatComposerViews, ComposerShowsTheSizeWarningAndTheImageCard)
{
    // Both passes share one chat, so each starts by setting the text one byte under the limit and
    // clearing the image. Without that, the second pass would begin with the 8,000 bytes of the
    // first and the warning already showing.
    for (const char *appearance : {"dark", "light"}) {
        harness.setAppearance(QString::fromLatin1(appearance));
        state().chat()->setChatInput(QString(7999, QLatin1Char('a')));
        state().chat()->setChatImagePath(QString());
        QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Chat\nChatComposer { width: 700 }");
        ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        QQuickItem *size = findItem(view, QStringLiteral("promptSize"));
        ASSERT_NE(size, nullptr);
        EXPECT_FALSE(size->isVisible());
        EXPECT_FALSE(findItem(view, QStringLiteral("composerImagePreview"))->isVisible());

        // One byte more reaches the limit. The view is not loaded again, so the warning has to
        // follow the chat's text by itself.
        state().chat()->setChatInput(QString(8000, QLatin1Char('a')));
        EXPECT_TRUE(size->isVisible());
        // Only the beginning is compared, so the check does not hang on how the number is written.
        EXPECT_TRUE(findItem(view, QStringLiteral("promptSizeLabel"))->property("text").toString().startsWith(QStringLiteral("Large prompt · ")));

        // A path whose file is gone keeps its card, with the placeholder.
        state().chat()->setChatImagePath(home.filePath(QStringLiteral("gone.png")));
        harness.render();
        EXPECT_TRUE(findItem(view, QStringLiteral("composerImagePreview"))->isVisible());
        EXPECT_EQ(findItem(view, QStringLiteral("imageFileName"))->property("text").toString(), QStringLiteral("gone.png"));
        // Whether the file can be read may be known only after the frame is drawn, so the
        // placeholder is waited for instead of checked at once.
        EXPECT_TRUE(MainThreadWait::until([&] { return findItem(view, QStringLiteral("imagePlaceholder"))->isVisible(); }, 60000));

        // A real picture shows as a thumbnail.
        const QString picture = home.filePath(QStringLiteral("shot.png"));
        // QImage takes the format from the suffix, so this writes a real PNG.
        ASSERT_TRUE(composerPicture().save(picture));
        state().chat()->setChatImagePath(picture);
        EXPECT_TRUE(MainThreadWait::until([&] { return findItem(view, QStringLiteral("imageThumbnail"))->isVisible(); }, 60000));
        EXPECT_FALSE(findItem(view, QStringLiteral("imagePlaceholder"))->isVisible());

        // Removing it empties the path; the file stays.
        ASSERT_TRUE(QMetaObject::invokeMethod(findItem(view, QStringLiteral("removeImageButton")), "clicked"));
        EXPECT_TRUE(state().chat()->chatImagePath().isEmpty());
        EXPECT_TRUE(QFile::exists(picture));
    }
    state().chat()->setChatInput(QString());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Both paths are set first, so a card that cleared the wrong one, or both, would be caught.
// Neither test path has to name an existing file.
TEST_F(ChatComposerViews, TheDeveloperCardRemovesTheDeveloperImageOnly)
{
    state().chat()->setChatImagePath(QStringLiteral("/tmp/chat.png"));
    state().chat()->setDeveloperImagePath(QStringLiteral("/tmp/developer.png"));
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Chat\n"
                                    "ChatImagePreview { width: 400; developer: true; path: \"/tmp/developer.png\" }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(QMetaObject::invokeMethod(findItem(view, QStringLiteral("removeImageButton")), "clicked"));
    EXPECT_TRUE(state().chat()->developerImagePath().isEmpty());
    EXPECT_EQ(state().chat()->chatImagePath(), QStringLiteral("/tmp/chat.png"));
}

TEST_F(ChatComposerViews, AttachPanelOffersTheImageTypesThisSystemReadsAndUsesTheFileWhereItLies)
{
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Chat\nChatComposer { width: 700 }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    // The panel is looked up as a plain QObject, since a dialog need not be an item in the visual
    // tree that findItem returns from.
    QObject *panel = view->findChild<QObject *>(QStringLiteral("attachImagePanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->property("title").toString(), QStringLiteral("Attach image"));
    // The filters are joined into one string, so the checks hold however many entries the panel
    // splits them into.
    const QString filter = panel->property("nameFilters").toStringList().join(QLatin1Char(' '));
    // The types this system reads, and only those.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const char *pattern : {"*.png", "*.jpg", "*.gif", "*.bmp"})
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern;
    // The expected answer comes from the plugins Qt finds at run time, so the test passes with or
    // without a HEIC or WebP reader, as long as the panel agrees with it.
    EXPECT_EQ(filter.contains(QLatin1String("*.heic")), readable.contains("heic"));
    EXPECT_EQ(filter.contains(QLatin1String("*.webp")), readable.contains("webp"));

    // The attach button opens it.
    QQuickItem *attach = findItem(view, QStringLiteral("composerIcon-plus"));
    ASSERT_NE(attach, nullptr);
    EXPECT_TRUE(attach->isEnabled());
    ASSERT_TRUE(QMetaObject::invokeMethod(attach, "clicked"));
    EXPECT_TRUE(MainThreadWait::until([panel] { return panel->property("visible").toBool(); }, 60000));
    // The panel is closed before its choice is simulated below, so no open dialog is left over the
    // window.
    ASSERT_TRUE(QMetaObject::invokeMethod(panel, "close"));

    // A known status is set first, so the check after attaching proves that the chat reported no
    // error and no other news.
    state().chat()->setChatStatus(QStringLiteral("Ready"));
    // A HEIC picture this system may not decode is attached all the same.
    home.write(QStringLiteral("Pictures/cat.heic"), "not decoded here");
    const QString chosen = home.filePath(QStringLiteral("Pictures/cat.heic"));
    // Setting the file and emitting accepted stands for the user's choice, so the system's file
    // dialog does not have to be driven.
    panel->setProperty("selectedFile", QUrl::fromLocalFile(chosen));
    ASSERT_TRUE(QMetaObject::invokeMethod(panel, "accepted"));
    // The very path chosen is kept, not that of a copy somewhere else.
    EXPECT_EQ(state().chat()->chatImagePath(), chosen);
    EXPECT_EQ(state().chat()->chatStatus(), QStringLiteral("Ready"));
    state().chat()->setChatImagePath(QString());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Two clipboards are in play. The monitor looks for an image through the core's clipboard, while
// the editor's own paste reads the text from Qt's. When the monitor takes the key, the editor must
// not paste as well, so the text stays "Draft".
TEST_F(ChatComposerViews, CtrlVTakesAnImageOnTheChatAndDeveloperScreensAndLeavesTextAlone)
{
    auto clipboard = std::make_shared<ComposerClipboard>();
    state().core()->clipboard = clipboard;
    ChatPasteKeyMonitor monitor;
    monitor.setState(state().chat());
    // The leading space makes the joined result "Draft pasted text".
    QGuiApplication::clipboard()->setText(QStringLiteral(" pasted text"));

    const struct
    {
        const char *what;
        Screen screen;
        bool image;
        Qt::KeyboardModifiers modifiers;
        bool chatImage, developerImage;
        // Null means the editor's text is not checked: for these two key combinations the case is
        // only about the image not being taken.
        const char *editorText;
    } cases[] = {
        {"an image on the chat screen", Screen::Chat, true, Qt::ControlModifier, true, false, "Draft"},
        {"an image on the developer screen", Screen::Developer, true, Qt::ControlModifier, false, true, "Draft"},
        {"only text on the chat screen", Screen::Chat, false, Qt::ControlModifier, false, false, "Draft pasted text"},
        {"Ctrl+Shift+V", Screen::Chat, true, Qt::ControlModifier | Qt::ShiftModifier, false, false, nullptr},
        {"Ctrl+Alt+V", Screen::Chat, true, Qt::ControlModifier | Qt::AltModifier, false, false, nullptr},
        {"another screen", Screen::Models, true, Qt::ControlModifier, false, false, "Draft pasted text"},
    };
    for (const auto &testCase : cases) {
        state().core()->setScreen(testCase.screen);
        state().chat()->setChatImagePath(QString());
        state().chat()->setDeveloperImagePath(QString());
        // The image and the screen are set before the key is sent, because both decide whether the
        // monitor takes it.
        clipboard->asImage = testCase.image ? composerPicture() : QImage();
        QQuickItem *view = showEditor();
        ASSERT_NE(view, nullptr);
        view->setProperty("bound", QStringLiteral("Draft"));
        QQuickItem *area = findItem(view, QStringLiteral("promptTextArea"));
        area->forceActiveFocus();
        // Position 5 is the end of "Draft", so pasted text is added after it.
        area->setProperty("cursorPosition", 5);
        QTest::keyClick(area->window(), Qt::Key_V, testCase.modifiers);
        if (testCase.chatImage || testCase.developerImage) {
            // The image path is set only some time after the key, so the test waits for the status
            // that announces it.
            ASSERT_TRUE(MainThreadWait::until([&] { return state().chat()->chatStatus() == QLatin1String("Image pasted"); }, 60000))
                << testCase.what;
            // The status is put back so that the next image case cannot take this "Image pasted"
            // for its own and check the paths too early.
            state().chat()->setChatStatus(QStringLiteral("Ready"));
        }
        EXPECT_EQ(!state().chat()->chatImagePath().isEmpty(), testCase.chatImage) << testCase.what;
        EXPECT_EQ(!state().chat()->developerImagePath().isEmpty(), testCase.developerImage) << testCase.what;
        if (testCase.editorText) {
            EXPECT_EQ(view->property("bound").toString(), QString::fromUtf8(testCase.editorText)) << testCase.what;
        }
    }
    state().core()->setScreen(Screen::Home);
    // The core goes back to the system's clipboard before the test ends.
    state().core()->clipboard = TextClipboard::system();
}

TEST_F(ChatComposerViews, TypingIntoAHalfMegabytePromptKeepsTheWindowAnswering)
{
    // Half a megabyte of pasted log: lines of 80 characters.
    QString prompt;
    // 500,000 / 80 gives 6,250 lines, each 79 letters and a line break, so the prompt has exactly
    // 500,000 characters.
    for (int line = 0; line < 500000 / 80; ++line)
        prompt += QString(79, QLatin1Char('x')) + QLatin1Char('\n');
    state().chat()->setChatInput(prompt);
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Chat\nChatComposer { width: 700 }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    QQuickItem *area = findItem(view, QStringLiteral("promptTextArea"));
    ASSERT_NE(area, nullptr);
    area->forceActiveFocus();
    // The caret stands in the middle, at the start of a line (250,000 / 80 = 3,125 lines before
    // it), so half of the text lies behind each inserted letter.
    area->setProperty("cursorPosition", 250000);

    // Each key in the thread's own time (waiting for a core while other tests run beside it is not
    // the window's), to the moment the window has drawn it.
    std::vector<qint64> keys;
    for (int key = 0; key < 40; ++key) {
        const OwnTimeClock clock;
        QTest::keyClick(area->window(), Qt::Key_A);
        // The frame is drawn inside the measured time, so work that the editor puts off until
        // drawing counts too.
        harness.render();
        keys.push_back(clock.elapsed());
        // The pause lets waiting events run between keys, and it comes after the reading so that
        // it is not measured.
        QTest::qWait(5);
    }
    // Every one of the 40 keys must have reached the chat. Otherwise the times would be those of
    // keys that did nothing.
    EXPECT_EQ(state().chat()->chatInput().size(), prompt.size() + 40);
    // Weighed against laying the whole prompt out once (a change from outside the editor), on this
    // thread and under the same load: a keystroke costs a small part of that, while an editor that
    // laid the whole text out again for each key would cost it all every time. The typical key
    // against the best of three layouts, so that a moment the machine was busy on either side (a
    // page fault, another test's burst) does not decide.
    std::nth_element(keys.begin(), keys.begin() + keys.size() / 2, keys.end());
    const qint64 typicalKey = keys[keys.size() / 2];
    qint64 wholeLayout = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        const OwnTimeClock clock;
        // Each round adds a letter, so the text really differs and the editor cannot skip the
        // change as one it already shows.
        state().chat()->setChatInput(state().chat()->chatInput() + QStringLiteral("b"));
        harness.render();
        // The smallest of the three rounds is kept, and a round counts as at least 1 ms.
        wholeLayout = std::min(wholeLayout, std::max<qint64>(clock.elapsed(), 1));
    }
    // If the best whole layout takes 100 ms, the typical key must stay under 50.
    EXPECT_LT(typicalKey, wholeLayout / 2)
        << "a key held the window for " << typicalKey << " ms; laying the whole prompt out takes " << wholeLayout << " ms";
    state().chat()->setChatInput(QString());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
