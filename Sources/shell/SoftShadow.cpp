/*
 * Paints a soft black shadow as a stack of equally faint rounded rectangles of growing size,
 * inside an item whose bounds include a margin of one blur width around the casting shape.
 */
#include "shell/SoftShadow.h"

#include <QtGui/QPainter>

#include <cmath>

SoftShadow::SoftShadow(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SoftShadow::setShapeRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_shapeRadius))
        return;
    m_shapeRadius = radius;
    emit shapeRadiusChanged();
    update();
}

void SoftShadow::setStrength(qreal strength)
{
    if (qFuzzyCompare(strength, m_strength))
        return;
    m_strength = strength;
    emit strengthChanged();
    update();
}

void SoftShadow::setBlur(qreal blur)
{
    if (qFuzzyCompare(blur, m_blur))
        return;
    m_blur = blur;
    emit blurChanged();
    update();
}

int SoftShadow::layers(qreal blur)
{
    // Two layers per unit of blur, rounded up: 2.5 gives 6.
    return blur > 0 ? int(std::ceil(blur)) * 2 : 0;
}

qreal SoftShadow::layerOpacity(qreal strength, int layers)
{
    // Stacked layers multiply what they let through, so each takes the root: strength 0.75 over 2
    // layers gives 0.5 each, and 1 - 0.5 * 0.5 is 0.75 again.
    return 1 - std::pow(1 - strength, 1.0 / layers);
}

void SoftShadow::paint(QPainter *painter)
{
    const QRectF shape = boundingRect().adjusted(m_blur, m_blur, -m_blur, -m_blur);
    const int count = layers(m_blur);
    if (m_strength <= 0 || count == 0 || shape.width() < 0 || shape.height() < 0)
        return;
    QColor black(Qt::black);
    black.setAlphaF(float(layerOpacity(m_strength, count)));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(black);
    for (int index = 0; index < count; ++index) {
        // Steps evenly from inside the shape's edge to outside it: blur 2 with 4 layers gives
        // -1.5, -0.5, 0.5 and 1.5.
        const qreal spread = m_blur * ((2.0 * index + 1) / count - 1);
        const QRectF layer = shape.adjusted(-spread, -spread, spread, spread);
        // A shape smaller than the blur loses its innermost layers.
        if (layer.width() <= 0 || layer.height() <= 0)
            continue;
        const qreal radius = std::min({std::max<qreal>(0, m_shapeRadius + spread), layer.width() / 2, layer.height() / 2});
        painter->drawRoundedRect(layer, radius, radius);
    }
}
