#include "shell/SymbolIcon.h"

#include "shell/SymbolCatalog.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtGui/QPainter>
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
    QSvgRenderer renderer(m_svg);
    QSizeF picture = renderer.viewBoxF().size();
    if (picture.isEmpty())
        picture = box.size();
    picture.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(picture.width() / 2, picture.height() / 2), picture);
    painter->setRenderHint(QPainter::Antialiasing);
    renderer.render(painter, target);
    // The item paints into a texture of its own, cleared to transparent: keeping only what the
    // picture covered and filling it with one colour tints the icon, alpha included.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->fillRect(target, m_color);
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
