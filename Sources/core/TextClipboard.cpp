#include "core/TextClipboard.h"

#include <QtGui/QClipboard>
#include <QtCore/QMimeData>
#include <QtGui/QGuiApplication>

namespace {

class SystemTextClipboard final : public TextClipboard
{
public:
    void setPlainText(const QString &text) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Cleared first, so that no richer form of an earlier copy stays beside the text.
        clipboard->clear();
        clipboard->setText(text);
    }
    QImage image() const override { return QGuiApplication::clipboard()->image(); }
    QByteArray data(const QString &mimeType) const override
    {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        return mime ? mime->data(mimeType) : QByteArray();
    }
};

} // namespace

std::shared_ptr<TextClipboard> TextClipboard::system()
{
    return std::make_shared<SystemTextClipboard>();
}
