#include "chat/views/ChatRenderedText.h"

#include "engine/SecretRedactor.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextList>

#include <utility>

namespace {

// Links keep their underline and take the placeholder colour, which the view replaces with its
// accent: the reader's own link blue was chosen for a light page, and a worker knows no palette.
void markRenderedLinks(QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            if (!part.isValid() || !part.charFormat().isAnchor())
                continue;
            QTextCursor cursor(&document);
            cursor.setPosition(part.position());
            cursor.setPosition(part.position() + part.length(), QTextCursor::KeepAnchor);
            QTextCharFormat format = part.charFormat();
            format.setForeground(QColor(ChatRenderedText::linkColourPlaceholder));
            cursor.setCharFormat(format);
        }
    }
}

// Images become the Markdown that named them, so that the view has nothing to load.
void replaceRenderedImagesWithText(QTextDocument &document)
{
    QList<std::pair<int, int>> spans; // position, length
    QStringList sources;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            if (!part.isValid() || !part.charFormat().isImageFormat())
                continue;
            spans.append({part.position(), part.length()});
            sources.append(part.charFormat().toImageFormat().name());
        }
    }
    for (qsizetype index = spans.size() - 1; index >= 0; --index) {
        QTextCursor cursor(&document);
        cursor.setPosition(spans[index].first);
        cursor.setPosition(spans[index].first + spans[index].second, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("![](%1)").arg(sources[index]), QTextCharFormat());
    }
}

// A chunk may end before a block that starts nothing shared with the one before it: not inside a
// list or a table, where a cut would restart the numbering or split the grid.
bool chatChunkMayStartAt(const QTextBlock &block)
{
    if (block.textList())
        return false;
    QTextCursor cursor(block);
    return cursor.currentTable() == nullptr;
}

// The document's body between two positions, without the default font the document carries, so
// that the text view's own font and colour apply.
QString chatChunkHtml(QTextDocument &document, int from, int to)
{
    static const QRegularExpression bodyStyle(QStringLiteral(R"(<body[^>]*>)"));
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString html = QTextDocumentFragment(cursor).toHtml();
    html.replace(bodyStyle, QStringLiteral("<body>"));
    return html;
}

QString escapedPlainChunk(const QString &text)
{
    return QStringLiteral("<p style=\"white-space: pre-wrap;\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

QStringList ChatRenderedText::render(const QString &reply)
{
    const QString text = SecretRedactor::redactConfigText(reply);
    if (text.isEmpty())
        return {QString()};
    QTextDocument document;
    document.setMarkdown(text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub
                                                               | QTextDocument::MarkdownNoHTML));
    if (document.isEmpty())
        return {escapedPlainChunk(text)};
    replaceRenderedImagesWithText(document);
    markRenderedLinks(document);

    QStringList chunks;
    int chunkStart = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.position() - chunkStart < chunkCharacters || !chatChunkMayStartAt(block))
            continue;
        chunks.append(chatChunkHtml(document, chunkStart, block.position() - 1));
        chunkStart = block.position();
    }
    chunks.append(chatChunkHtml(document, chunkStart, document.characterCount() - 1));
    return chunks;
}
