#include "shell/SymbolIcon.h"

#include "shell/SymbolCatalog.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQuick/QQuickWindow>
#include <QtSvg/QSvgRenderer>

Q_LOGGING_CATEGORY(lcIcons, "quillmere.icons")

namespace {

// Both tables are used on the main thread only (where QML sets `symbol`).
QByteArray pictureFor(const QString &symbol)
{
    static QHash<QString, QByteArray> pictures;
    const auto found = pictures.constFind(symbol);
    if (found != pictures.constEnd())
        return *found;
    QByteArray svg;
    const QString path = SymbolCatalog::bundled().iconPath(symbol);
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            svg = file.readAll();
    }
    pictures.insert(symbol, svg);
    return svg;
}

void reportUnknownOnce(const QString &symbol)
{
    static QSet<QString> reported;
    if (reported.contains(symbol))
        return;
    reported.insert(symbol);
    qCWarning(lcIcons).noquote() << QStringLiteral("No icon for the symbol name \"%1\"; add it to Resources/icons/symbol-map.json.").arg(symbol);
}

// One tinted picture at one size: a window shows the same few icons many times over (every row's
// chevron, every check's mark), and each is read and drawn from its source only once. Painting may
// run on the render thread, hence the lock.
QImage tintedPicture(const QString &symbol, const QByteArray &svg, const QColor &color, QSize pixels, qreal ratio)
{
    static QMutex lock;
    static QHash<QString, QImage> pictures;
    const QString key = QStringLiteral("%1|%2|%3x%4@%5").arg(symbol).arg(color.rgba()).arg(pixels.width()).arg(pixels.height()).arg(ratio);
    const QMutexLocker locked(&lock);
    const auto found = pictures.constFind(key);
    if (found != pictures.constEnd())
        return *found;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QSizeF picture = renderer.viewBoxF().size();
    if (picture.isEmpty())
        picture = QSizeF(pixels);
    picture.scale(QSizeF(pixels), Qt::KeepAspectRatio);
    const QRectF target(QPointF((pixels.width() - picture.width()) / 2, (pixels.height() - picture.height()) / 2), picture);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    // Keeping only what the picture covered and filling it with one colour tints the icon, alpha
    // included.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixels)), color);
    painter.end();
    image.setDevicePixelRatio(ratio);
    // Sizes and colours are few; a window that somehow asked for many starts the table afresh.
    if (pictures.size() >= 1024)
        pictures.clear();
    pictures.insert(key, image);
    return image;
}

} // namespace

SymbolIcon::SymbolIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

void SymbolIcon::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_svg = symbol.isEmpty() ? QByteArray() : pictureFor(symbol);
    if (isPlaceholder())
        reportUnknownOnce(symbol);
    emit symbolChanged();
    update();
}

void SymbolIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void SymbolIcon::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
}

void SymbolIcon::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    if (box.isEmpty() || m_symbol.isEmpty())
        return;
    if (m_svg.isEmpty()) {
        paintPlaceholder(painter, box);
        return;
    }
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QSize pixels = (box.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    painter->drawImage(box, tintedPicture(m_symbol, m_svg, m_color, pixels, ratio));
}

void SymbolIcon::paintPlaceholder(QPainter *painter, const QRectF &box) const
{
    const QColor neutral(142, 142, 147);
    const qreal side = qMin(box.width(), box.height());
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(neutral, qMax<qreal>(1, side / 12), Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(square.adjusted(pen.widthF() / 2, pen.widthF() / 2, -pen.widthF() / 2, -pen.widthF() / 2),
                             side / 5, side / 5);
    QFont font = painter->font();
    font.setPixelSize(qMax(1, qRound(side * 0.6)));
    font.setBold(true);
    painter->setFont(font);
    painter->drawText(square, Qt::AlignCenter, QStringLiteral("?"));
}
