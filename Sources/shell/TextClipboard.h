#pragma once

#include <QtCore/QString>

#include <memory>

// Where the application puts plain text for the user to paste elsewhere. The state object copies
// through this, so tests can read what was copied without a desktop session.
class TextClipboard
{
public:
    virtual ~TextClipboard() = default;

    // Replaces whatever the clipboard held with `text` as plain text.
    virtual void setPlainText(const QString &text) = 0;

    // The desktop's clipboard; needs a running QGuiApplication when text is put on it.
    static std::shared_ptr<TextClipboard> system();
};
