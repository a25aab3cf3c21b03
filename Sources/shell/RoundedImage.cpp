#include "shell/RoundedImage.h"

#include "shell/ImageFile.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtQml/QQmlFile>

RoundedImage::RoundedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    const QString path = QQmlFile::urlToLocalFileOrQrc(source);
    m_image = ImageFile::read(path);
    emit sourceChanged();
    update();
}

void RoundedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedImage::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    if (m_image.isNull() || box.isEmpty())
        return;
    QSizeF fitted = m_image.size();
    fitted.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);

    // The item paints into a texture of its own, cleared to transparent: an antialiased rounded
    // shape first, then the picture drawn only where the shape is, gives smooth corners (a clip
    // path would not). The picture is scaled beforehand for a clean reduction.
    const qreal scale = painter->device()->devicePixelRatioF();
    const QImage scaled = m_image.scaled((target.size() * scale).toSize(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    QPainterPath frame;
    frame.addRoundedRect(box, m_radius, m_radius);
    QPainterPath picture;
    picture.addRect(target);
    painter->drawPath(frame.intersected(picture));
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->drawImage(target, scaled);
}
