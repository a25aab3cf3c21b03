#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// A reply as the transcript shows it: its text with secrets masked, read as Markdown (headings,
// lists, code, emphasis, links) into rich text the text view takes. Raw HTML in the reply stays
// text, and nothing is ever fetched: a Markdown image shows as its own source text, so a reply
// cannot make the application call an address. Pure and safe on any thread.
class ChatRenderedText
{
public:
    ChatRenderedText() = delete;

    // Replies up to this many characters are rendered where they are asked for; longer ones on a
    // worker, so that a large reply never stalls the window.
    static constexpr qsizetype inlineLimit = 4000;
    // About this many characters of text per chunk: a long reply enters its view one chunk per
    // turn of the event loop.
    static constexpr qsizetype chunkCharacters = 4000;

    // The colour links carry in the chunks, for the view to replace with its link colour.
    static constexpr const char *linkColourPlaceholder = "#010203";

    // The reply as rich-text chunks, in order; appending each as a new paragraph rebuilds the
    // whole. Text the Markdown reader makes nothing of comes back as one escaped plain chunk.
    static QStringList render(const QString &reply);
};
