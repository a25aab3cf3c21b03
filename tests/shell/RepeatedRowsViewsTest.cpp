// A Repeater straight inside a ColumnLayout crashed the window: when its list changed while the
// layout was being computed, the layout could keep a row the Repeater had just destroyed. Repeated
// rows of a column therefore sit in a Column (which the layout around it sizes like any item).
#include "shell/ViewSources.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The type of the object whose body holds `at`: the name before the nearest unclosed brace.
QString repeatedRowsEnclosingType(const QString &source, qsizetype at)
{
    int depth = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('}')) {
            ++depth;
        } else if (c == QLatin1Char('{')) {
            if (depth == 0) {
                static const QRegularExpression name(QStringLiteral("([\\w.]+)\\s*$"));
                return name.match(source.left(i)).captured(1);
            }
            --depth;
        }
    }
    return {};
}

// Every Repeater directly inside a ColumnLayout in one QML file, as "file:line".
QStringList repeatersInColumnLayouts(const QString &path, const QString &source)
{
    static const QRegularExpression opening(QStringLiteral("\\bRepeater\\s*\\{"));
    QStringList found;
    for (auto match = opening.globalMatch(source); match.hasNext();) {
        const QRegularExpressionMatch block = match.next();
        if (repeatedRowsEnclosingType(source, block.capturedStart()) == QLatin1String("ColumnLayout"))
            found.append(viewSourcePlace(path, source, block.capturedStart()));
    }
    return found;
}

TEST(RepeatedRowsViews, NoRepeaterSitsStraightInAColumnLayout)
{
    qsizetype files = 0;
    const QStringList found = scanViewSources(repeatersInColumnLayouts, &files);
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(RepeatedRowsViews, TheScanFindsOnlyRepeatersStraightInAColumnLayout)
{
    const QString path = QStringLiteral("Sample.qml");
    const QString sample = QString::fromUtf8(R"(ColumnLayout {
    Column {
        Repeater { model: rows; Text { text: modelData } }
    }
    Text { text: "x" }
    Repeater { model: more; Text {} }
}
)");
    EXPECT_EQ(repeatersInColumnLayouts(path, sample), QStringList{path + QStringLiteral(":6")});
}

} // namespace
