// The logo picture is found in the bundle's resources; anything but a readable image there gives
// the accent-coloured fallback symbol instead, at the same size.
#include "shell/BundleImage.h"
#include "shell/RoundedImage.h"
#include "shell/SymbolIcon.h"
#include "shell/UI.h"
#include "shell/harness/ViewHarness.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh folder with one readable picture and two files that only carry a
// picture's extension: plain text, and a picture cut off early.
class BrandLogoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure during set-up keeps the test body from running, so no test works on a
        // folder that is only half filled.
        ASSERT_TRUE(folder.isValid());
        // Twice as wide as it is high, so that stretching it into a square view would show, and in
        // one flat colour, so that single pixels can be compared exactly.
        QImage wide(40, 20, QImage::Format_ARGB32);
        wide.fill(Qt::blue);
        ASSERT_TRUE(wide.save(folder.filePath(QStringLiteral("wide.png"))));
        writeFile(QStringLiteral("notes.png"), "this is no picture");
        QFile picture(folder.filePath(QStringLiteral("wide.png")));
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
        // The first 60 bytes keep the PNG signature and the header with the size, but not the
        // complete pixel data. Only a check that really decodes the picture turns this file down.
        writeFile(QStringLiteral("cut.png"), picture.readAll().left(60));
    }

    // Fatal assertions need a function without a return value. They leave only this helper, not
    // the caller. The file is closed when the function ends, so the bytes are on disk when it
    // returns.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
};

TEST_F(BrandLogoTest, OnlyAReadableImageInTheFolderIsFound)
{
    struct Case
    {
        QString name;
        bool found;
    };
    for (const Case &c : {Case{QStringLiteral("wide.png"), true}, Case{QStringLiteral("missing.png"), false},
                          Case{QStringLiteral("notes.png"), false}, Case{QStringLiteral("cut.png"), false},
                          Case{QString(), false}, Case{QStringLiteral("../wide.png"), false},
                          Case{QStringLiteral(".."), false}}) {
        // An empty name and ".." lead to a directory rather than a file, and like the broken
        // pictures they must give an empty URL.
        const QUrl url = BundleImage::locate(folder.path(), c.name);
        EXPECT_EQ(url, c.found ? QUrl::fromLocalFile(folder.filePath(c.name)) : QUrl()) << c.name.toStdString();
    }
}

TEST_F(BrandLogoTest, TheViewShowsThePictureOrTheFallbackSymbolAtTheSameSize)
{
    viewtest::MessageLog log;
    viewtest::ViewHarness harness; // looks in the source tree's bundle resources
    // Without the real picture both views would show the fallback, so its presence is checked
    // before anything is read into the result.
    ASSERT_TRUE(QFile::exists(BundleImage::directory() + QStringLiteral("/quillmere-logo.png")));
    QQuickItem *view = harness.show(R"(import QtQuick
        import Quillmere.Shell
        Row {
            BrandLogoView { objectName: "logo"; size: 64 }
            BrandLogoView { objectName: "fallback"; size: 64; resourceName: "no-such-logo.png" }
        })");
    ASSERT_NE(view, nullptr);

    // Sorts the direct children of a named view by type. A part that is not there stays null. The
    // size is checked in here, so it holds for the picture and the fallback alike.
    const auto parts = [&](const char *name) {
        QQuickItem *logo = view->findChild<QQuickItem *>(QString::fromLatin1(name));
        QQuickItem *picture = nullptr, *symbol = nullptr;
        for (QQuickItem *item : logo->childItems()) {
            if (qobject_cast<RoundedImage *>(item))
                picture = item;
            else if (qobject_cast<SymbolIcon *>(item))
                symbol = item;
        }
        EXPECT_EQ(logo->width(), 64);
        EXPECT_EQ(logo->height(), 64);
        return std::pair{picture, symbol};
    };
    const auto [picture, hiddenSymbol] = parts("logo");
    // Both parts exist in either view and visibility alone chooses between them, which is why the
    // hidden one is checked too.
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(hiddenSymbol->isVisible());
    EXPECT_EQ(picture->property("radius").toReal(), 5);

    const auto [hiddenPicture, symbol] = parts("fallback");
    EXPECT_FALSE(hiddenPicture->isVisible());
    EXPECT_TRUE(symbol->isVisible());
    EXPECT_EQ(symbol->property("symbol").toString(), QStringLiteral("app.fill"));
    EXPECT_EQ(symbol->property("color").value<QColor>(), harness.palette().accent());
    EXPECT_EQ(symbol->width(), 64);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(BrandLogoTest, AWidePictureFitsInsideTheSquareWithoutDistortion)
{
    viewtest::ViewHarness harness;
    // The folder has to be replaced before the view is shown, because the view looks up its
    // resource name there.
    BundleImage::setDirectoryForTesting(folder.path());
    ASSERT_NE(harness.show(R"(import QtQuick
        import Quillmere.Shell
        Rectangle { color: "white"; width: 40; height: 40
            BrandLogoView { size: 40; resourceName: "wide.png" }
        })"), nullptr);
    // Without an alpha channel every pixel reads as opaque, so it can be compared directly with
    // the values qRgb builds.
    const QImage frame = harness.render().convertToFormat(QImage::Format_RGB32);
    // 40 × 20 fills the width and half the height, centred: blue from y 10 to 29, white above
    // and below, and the rounded corners of the square do not reach into the picture's band.
    EXPECT_EQ(frame.pixel(20, 5), qRgb(255, 255, 255));
    EXPECT_EQ(frame.pixel(20, 20), qRgb(0, 0, 255));
    // One pixel in from the left edge and one row below the top of the band, where a picture
    // narrower than the view or cut by a corner would no longer be blue.
    EXPECT_EQ(frame.pixel(1, 11), qRgb(0, 0, 255));
    EXPECT_EQ(frame.pixel(20, 34), qRgb(255, 255, 255));
}

} // namespace
