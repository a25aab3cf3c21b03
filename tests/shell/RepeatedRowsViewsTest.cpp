// A Repeater straight inside a ColumnLayout crashed the window: when its list changed while the
// layout was being computed, the layout could keep a row the Repeater had just destroyed. Repeated
// rows of a column therefore sit in a RepeatedRows, the kit's Column that the layout around it
// sizes; a plain Column there was left at no size, its rows drawn over one another.
#include "shell/ViewSources.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The type of the object whose body holds `at`: the name before the nearest unclosed brace, and
// where that name starts.
struct EnclosingType
{
    QString name;
    qsizetype at = -1;
};

EnclosingType repeatedRowsEnclosing(const QString &source, qsizetype at)
{
    int depth = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('}')) {
            ++depth;
        } else if (c == QLatin1Char('{')) {
            if (depth == 0) {
                static const QRegularExpression name(QStringLiteral("([\\w.]+)\\s*$"));
                const QRegularExpressionMatch match = name.match(source.left(i));
                return {match.captured(1), match.capturedStart(1)};
            }
            --depth;
        }
    }
    return {};
}

// Every Repeater directly inside a ColumnLayout, or in a plain Column directly inside a layout, in
// one QML file, as "file:line".
QStringList repeatersInColumnLayouts(const QString &path, const QString &source)
{
    static const QRegularExpression opening(QStringLiteral("\\bRepeater\\s*\\{"));
    QStringList found;
    for (auto match = opening.globalMatch(source); match.hasNext();) {
        const QRegularExpressionMatch block = match.next();
        const EnclosingType holder = repeatedRowsEnclosing(source, block.capturedStart());
        const bool inLayout = holder.name == QLatin1String("ColumnLayout");
        const bool inColumnInLayout = holder.name == QLatin1String("Column")
            && repeatedRowsEnclosing(source, holder.at).name.endsWith(QLatin1String("Layout"));
        if (inLayout || inColumnInLayout)
            found.append(viewSourcePlace(path, source, block.capturedStart()));
    }
    return found;
}

TEST(RepeatedRowsViews, NoRepeaterSitsInALayoutOutsideRepeatedRows)
{
    qsizetype files = 0;
    const QStringList found = scanViewSources(repeatersInColumnLayouts, &files);
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(RepeatedRowsViews, TheScanFindsRepeatersInAColumnLayoutOrInAPlainColumnInALayout)
{
    const QString path = QStringLiteral("Sample.qml");
    const QString sample = QString::fromUtf8(R"(ColumnLayout {
    RepeatedRows {
        Repeater { model: rows; Text { text: modelData } }
    }
    Text { text: "x" }
    Repeater { model: more; Text {} }
    Column {
        Repeater { model: rows; Text {} }
    }
}
Column {
    Repeater { model: free; Text {} }
}
)");
    EXPECT_EQ(repeatersInColumnLayouts(path, sample), (QStringList{path + QStringLiteral(":6"), path + QStringLiteral(":8")}));
}

} // namespace
