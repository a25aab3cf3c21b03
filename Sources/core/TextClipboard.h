#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

// Where the application puts plain text for the user to paste elsewhere, and reads an image the
// user copied. The state object goes through this, so tests can read and fill the clipboard
// without a desktop session.
class TextClipboard
{
public:
    virtual ~TextClipboard() = default;

    // Replaces whatever the clipboard held with `text` as plain text.
    virtual void setPlainText(const QString &text) = 0;
    // The image the clipboard holds as an image; a null image when none.
    virtual QImage image() const { return {}; }
    // The clipboard's data of one MIME type ("image/png", "image/tiff"); empty when it has none.
    virtual QByteArray data(const QString &mimeType) const
    {
        Q_UNUSED(mimeType);
        return {};
    }

    // The desktop's clipboard; needs a running QGuiApplication when text is put on it.
    static std::shared_ptr<TextClipboard> system();
};
