// Pictures read by the format their file's suffix names, and through Qt's guessing where the suffix
// is wrong or missing.
#include "shell/ImageFile.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

// The same PNG bytes are read under a right, a wrong and a missing suffix, so only the name can
// make the results differ, and what holds no picture must come back as a null image.
TEST(ImageFile, ReadsByItsSuffixAndStillReadsWhereTheSuffixIsWrong)
{
    const TemporaryHome folder;
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString png = folder.path() + QStringLiteral("/logo.png");
    const QString misnamed = folder.path() + QStringLiteral("/logo.jpg");
    const QString bare = folder.path() + QStringLiteral("/logo");
    ASSERT_TRUE(picture.save(png, "PNG"));
    ASSERT_TRUE(QFile::copy(png, misnamed));
    ASSERT_TRUE(QFile::copy(png, bare));

    for (const QString &path : {png, misnamed, bare}) {
        const QImage read = ImageFile::read(path);
        // PNG keeps pixels exactly, so a plain red picture compares equal without a tolerance.
        EXPECT_EQ(read.size(), QSize(8, 6)) << path.toStdString();
        EXPECT_EQ(read.pixelColor(3, 3), QColor(Qt::red)) << path.toStdString();
    }

    const QString notAPicture = folder.path() + QStringLiteral("/notes.png");
    QFile text(notAPicture);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing writes the buffered text out, so the read below meets bytes that are not a picture
    // and not an empty file.
    text.close();
    EXPECT_TRUE(ImageFile::read(notAPicture).isNull());
    EXPECT_TRUE(ImageFile::read(folder.path() + QStringLiteral("/missing.png")).isNull());
    EXPECT_TRUE(ImageFile::read(QString()).isNull());
}

} // namespace
