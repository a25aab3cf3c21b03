// Every icon the views name has a picture: the symbol names written in the QML sources are all
// in the map, every picture the map names is in the program, and an unknown name shows.
#include "shell/SymbolCatalog.h"
#include "shell/harness/ViewHarness.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>
#include <QtQuick/QQuickItem>
#include <QtSvg/QSvgRenderer>

#include <gtest/gtest.h>

#include <map>

namespace {

// Symbol names are written as text literals on the line of a `symbol:` property (of `Icon` and
// of the button styles), so this scan finds every one the views use, in every branch of a
// conditional expression too.
std::map<QString, QString> symbolNamesInQml(const QString &root)
{
    static const QRegularExpression property(QStringLiteral(R"(\bsymbol\s*:\s*(.*)$)"));
    static const QRegularExpression literal(QStringLiteral(R"("([^"\\]*)\")"));
    std::map<QString, QString> found; // name → first file and line
    QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            const QRegularExpressionMatch match = property.match(line);
            if (!match.hasMatch())
                continue;
            auto literals = literal.globalMatch(match.captured(1));
            while (literals.hasNext()) {
                const QString name = literals.next().captured(1);
                if (!name.isEmpty())
                    found.emplace(name, path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(number));
            }
        }
    }
    return found;
}

TEST(SymbolMapTest, EverySymbolNameInTheViewsIsMapped)
{
    const auto used = symbolNamesInQml(QStringLiteral(QUILLMERE_SOURCES_DIR));
    ASSERT_TRUE(used.count(QStringLiteral("app.fill"))) << "the scan no longer finds the logo's fallback symbol";
    for (const auto &[name, where] : used)
        EXPECT_TRUE(SymbolCatalog::bundled().contains(name)) << name.toStdString() << " (" << where.toStdString() << ")";
    // The galleries use the kit as the views do.
    for (const auto &[name, where] : symbolNamesInQml(QStringLiteral(QUILLMERE_GALLERY_DIR)))
        EXPECT_TRUE(SymbolCatalog::bundled().contains(name)) << name.toStdString() << " (" << where.toStdString() << ")";
}

TEST(SymbolMapTest, EveryMappedPictureIsInTheProgramAndDraws)
{
    const QStringList symbols = SymbolCatalog::bundled().symbols();
    ASSERT_GE(symbols.size(), 200);
    for (const QString &symbol : symbols) {
        const QString path = SymbolCatalog::bundled().iconPath(symbol);
        ASSERT_TRUE(path.startsWith(QLatin1String(":/"))) << symbol.toStdString();
        QSvgRenderer picture(path);
        EXPECT_TRUE(picture.isValid()) << symbol.toStdString() << " → " << path.toStdString();
    }
    EXPECT_TRUE(SymbolCatalog::bundled().iconPath(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/quillmere/icons/LICENSE")));
}

TEST(SymbolMapTest, AnUnknownNameDrawsAPlaceholderAndIsReportedOnce)
{
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    // A name of its own for each run, since each name is reported only once per process.
    const QByteArray unknown = "not.a.symbol." + QUuid::createUuid().toByteArray(QUuid::Id128);
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\n"
                                    "Rectangle { color: \"black\"; width: 48; height: 16\n"
                                    "  Row {\n"
                                    "    Icon { objectName: \"known\"; symbol: \"trash\" }\n"
                                    "    Icon { objectName: \"unknown\"; symbol: \"" + unknown + "\" }\n"
                                    "    Icon { symbol: \"" + unknown + "\" }\n"
                                    "  }\n}");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->findChild<QQuickItem *>(QStringLiteral("known"))->property("placeholder").toBool());
    EXPECT_TRUE(view->findChild<QQuickItem *>(QStringLiteral("unknown"))->property("placeholder").toBool());
    ASSERT_EQ(log.messages().size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.messages().first().contains(QLatin1Char('"') + QString::fromLatin1(unknown) + QLatin1Char('"')));

    // The placeholder is visible: neutral grey on the black background where the icon would be.
    const QImage frame = harness.render().convertToFormat(QImage::Format_RGB32);
    int grey = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 16; x < 32; ++x) {
            const int level = qGray(frame.pixel(x, y));
            grey += level > 60 && level < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(grey, 10);
}

} // namespace
