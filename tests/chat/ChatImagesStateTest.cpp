// Pasting an image from the clipboard into either composer: the three refusals with their texts,
// the files kept private, and the clipboard's three forms of an image.
#include "chat/ChatWorld.h"
#include "support/ControllerFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImageWriter>

#include <sys/stat.h>

namespace {

using Target = ChatController::ChatImageTarget;

// A clipboard whose contents the tests set directly. The image object and the encoded bytes are
// separate, so a test can offer either form or both.
class ImageClipboard : public TextClipboard
{
public:
    void setPlainText(const QString &text) override { plainText = text; }
    QImage image() const override { return asImage; }
    // An unset type yields an empty array, which stands for a form the clipboard does not have.
    QByteArray data(const QString &mimeType) const override { return byType.value(mimeType); }

    QString plainText;
    QImage asImage;
    QMap<QString, QByteArray> byType;
};

// The default sides differ, so a swapped width and height would be noticed.
QImage picture(int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200));
    return image;
}

// The result of write is not checked here: a format with no writer leaves the bytes empty, and
// callers have to test for that.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

mode_t modeOf(const QString &path)
{
    // Zeroed first, so a path that cannot be read gives mode 0 and fails the comparison with 0600
    // or 0700.
    struct stat status{};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

} // namespace

class ChatImagesState : public ControllerFixture
{
protected:
    // The core and the test share one clipboard object, so what a test sets later is what the next
    // paste sees.
    ChatImagesState() { world.core().clipboard = clipboard; }
    // Pastes and waits for the outcome.
    void paste(Target target = Target::ChatComposer)
    {
        // A marker that no outcome uses. Without it, a second paste ending in the same text as the
        // first would seem finished before it began.
        world.chat.setChatStatus(QStringLiteral("Ready"));
        world.chat.pasteChatImageFromClipboard(target);
        ASSERT_TRUE(waitUntil([this] { return world.chat.chatStatus() != QLatin1String("Ready"); }));
    }
    QStringList pastedFiles() const { return QDir(ChatController::pastedImageFolder()).entryList(QDir::Files); }

    std::shared_ptr<ImageClipboard> clipboard = std::make_shared<ImageClipboard>();
    ChatWorld world;
};

// The steps build on one another: the clipboard gains forms as the test goes on, and the path set
// first must survive every refusal.
TEST_F(ChatImagesState, RefusalsLeaveTheImageAlone)
{
    world.chat.setChatImagePath(QStringLiteral("/kept.png"));
    clipboard->plainText = QStringLiteral("only text");
    paste();
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("No image in clipboard"));
    // Bytes of the right type that cannot be decoded count as no image, not as a failed
    // conversion.
    clipboard->byType.insert(QStringLiteral("image/png"), "not a png");
    paste();
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("No image in clipboard"));
    // With nothing to save, not even the folder is made.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".quillmere-installer"))));

    // An image PNG cannot hold: wider than the PNG writer accepts.
    clipboard->asImage = QImage(1'100'000, 1, QImage::Format_Grayscale8);
    // If the wide image could not be allocated it would be null, and the paste would take the "No
    // image" route instead of the conversion.
    ASSERT_FALSE(clipboard->asImage.isNull());
    paste();
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Could not paste image: Clipboard image could not be converted to PNG"));

    // The folder cannot be made: a file stands where it belongs.
    clipboard->asImage = picture();
    // Writing this file needs the name to be free still, so this step follows the refusals that
    // create no folder.
    home.write(QStringLiteral(".quillmere-installer"), "in the way");
    paste();
    EXPECT_TRUE(world.chat.chatStatus().startsWith(QLatin1String("Could not paste image: "))) << world.chat.chatStatus().toStdString();
    // The reason after the prefix depends on the system, so it only has to be there.
    EXPECT_GT(world.chat.chatStatus().size(), QStringLiteral("Could not paste image: ").size());
    EXPECT_EQ(world.chat.chatImagePath(), QStringLiteral("/kept.png"));
}

TEST_F(ChatImagesState, PastedFilesArePrivateAndKept)
{
    clipboard->asImage = picture();
    paste();
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Image pasted"));
    const QString first = world.chat.chatImagePath();
    EXPECT_EQ(QFileInfo(first).path(), ChatController::pastedImageFolder());
    // The stamp goes down to the second only; the eight hex digits keep apart two images pasted
    // within the same one.
    static const QRegularExpression name(QStringLiteral("^pasted-image-\\d{8}-\\d{6}-[0-9A-F]{8}\\.png$"));
    EXPECT_TRUE(name.match(QFileInfo(first).fileName()).hasMatch()) << first.toStdString();
    EXPECT_EQ(modeOf(first), 0600u);
    // Both folder levels are closed to other users, not just the inner one.
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral(".quillmere-installer"))), 0700u);
    EXPECT_EQ(modeOf(ChatController::pastedImageFolder()), 0700u);
    EXPECT_EQ(QImage(first).size(), QSize(4, 3));

    // A second paste within the second: a new file and path, the older file kept.
    paste();
    EXPECT_NE(world.chat.chatImagePath(), first);
    EXPECT_TRUE(QFileInfo::exists(first));
    // Exactly two files also means that no temporary one was left behind.
    EXPECT_EQ(pastedFiles().size(), 2);

    // The developer composer's image, with the status still in the chat's.
    const QString chatImage = world.chat.chatImagePath();
    // The target chooses which path is set: the chat's image must stay as it was.
    paste(Target::DeveloperComposer);
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Image pasted"));
    EXPECT_EQ(world.chat.chatImagePath(), chatImage);
    EXPECT_TRUE(world.chat.developerImagePath().startsWith(ChatController::pastedImageFolder()));
}

TEST_F(ChatImagesState, ClipboardForms)
{
    const struct
    {
        const char *what;
        const char *mimeType;
        const char *format;
    } forms[] = {{"PNG data", "image/png", "png"}, {"TIFF data", "image/tiff", "tiff"}};
    for (const auto &form : forms) {
        // Writing TIFF depends on an image plugin. If it is missing, the test stops here with the
        // form's name rather than later with a puzzling refusal.
        ASSERT_FALSE(encoded(picture(5, 2), form.format).isEmpty()) << form.what;
        // The whole map is replaced, so just one encoded form is on offer at a time, and the image
        // object is still null.
        clipboard->byType = {{QString::fromLatin1(form.mimeType), encoded(picture(5, 2), form.format)}};
        const std::optional<QImage> image = ApplicationCore::imageFromClipboard(*clipboard);
        ASSERT_TRUE(image) << form.what;
        EXPECT_EQ(image->size(), QSize(5, 2)) << form.what;
        paste();
        EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Image pasted")) << form.what;
    }
    // The image object comes first.
    clipboard->asImage = picture(7, 7);
    // The 5 by 2 TIFF bytes are still on the clipboard, so a size of 7 by 7 proves which form was
    // used.
    EXPECT_EQ(ApplicationCore::imageFromClipboard(*clipboard)->size(), QSize(7, 7));

    world.chat.setChatStatus(QStringLiteral("unchanged"));
    // Attaching by path takes it as given, even though no such file was created, and leaves the
    // status alone.
    world.chat.attachChatImage(QStringLiteral("/photos/cat.heic"));
    EXPECT_EQ(world.chat.chatImagePath(), QStringLiteral("/photos/cat.heic"));
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("unchanged"));
}
