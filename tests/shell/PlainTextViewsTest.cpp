// A Text left in its automatic format draws what looks like markup as rich text: a log line with
// "<redacted>" in it, a model's "<think>" or a path in angle brackets would lose those words. Every
// Text or Label whose text is bound to a value therefore says which format it shows.
#include "shell/ViewSources.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The end of the block whose opening brace is just before `from`: the index after its closing brace.
qsizetype plainTextBlockEnd(const QString &source, qsizetype from)
{
    int depth = 1;
    qsizetype at = from;
    for (; at < source.size() && depth > 0; ++at) {
        if (source.at(at) == QLatin1Char('{'))
            ++depth;
        else if (source.at(at) == QLatin1Char('}'))
            --depth;
    }
    return at;
}

// The block's own lines: nested blocks (a child item, a handler's body) taken out.
QString plainTextOwnProperties(QString body)
{
    static const QRegularExpression innermost(QStringLiteral("\\{[^{}]*\\}"));
    while (body.contains(innermost))
        body.remove(innermost);
    return body;
}

// "Text {" or "Label {" blocks in one QML file whose text is bound to anything but a literal without
// markup and that set no textFormat, as "file:line".
QStringList textsWithoutFormat(const QString &path, const QString &source)
{
    static const QRegularExpression opening(QStringLiteral("\\b(Text|Label)\\s*\\{"));
    static const QRegularExpression textBinding(QStringLiteral("(?:^|[;\\n])\\s*text:\\s*([^\\n;]+)"));
    static const QRegularExpression literal(QStringLiteral("^\"[^\"<&]*\"$"));
    QStringList found;
    for (auto match = opening.globalMatch(source); match.hasNext();) {
        const QRegularExpressionMatch block = match.next();
        const qsizetype end = plainTextBlockEnd(source, block.capturedEnd());
        const QString own = plainTextOwnProperties(source.mid(block.capturedEnd(), end - block.capturedEnd() - 1));
        const QRegularExpressionMatch text = textBinding.match(own);
        if (!text.hasMatch() || own.contains(QLatin1String("textFormat")))
            continue;
        if (literal.match(text.captured(1).trimmed()).hasMatch())
            continue;
        found.append(viewSourcePlace(path, source, block.capturedStart()));
    }
    return found;
}

TEST(PlainTextViews, EveryBoundTextSaysItsFormat)
{
    qsizetype files = 0;
    const QStringList found = scanViewSources(textsWithoutFormat, &files);
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.size() << " texts in the automatic format:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// The scan itself: a bound text without a format is found, the other forms are not.
TEST(PlainTextViews, TheScanFindsOnlyBoundTextsWithoutAFormat)
{
    const QString path = QStringLiteral("Sample.qml");
    const QString sample = QString::fromUtf8(R"(Item {
    Text { text: "Literal" }
    Text { text: row.name; textFormat: Text.PlainText }
    Text {
        text: log.line
        MouseArea { onClicked: { label.text = "x" } }
    }
    Label { text: "<b>bold</b>" }
    Text { id: t; font.pixelSize: 12 }
}
)");
    EXPECT_EQ(textsWithoutFormat(path, sample), (QStringList{path + QStringLiteral(":4"), path + QStringLiteral(":8")}));
}

} // namespace
