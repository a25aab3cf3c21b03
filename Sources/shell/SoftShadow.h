#pragma once

#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

// A soft drop shadow under a rounded rectangle, drawn by one item: black at `strength` where the
// shape stands, fading out over `blur` points on either side of its edge. The item stands `blur`
// points beyond the shape on every side (the shape is the item less that margin):
//     SoftShadow { x: -blur; y: 2 - blur; width: parent.width + 2 * blur; height: parent.height + 2 * blur
//                  shapeRadius: 8; strength: 0.1; blur: 4 }
// The fade is a stack of faint rounded rectangles, from `blur` inside the edge to as far outside
// it, so it fades like a blurred shape and every scene-graph backend (the software one included)
// can draw it. No blur, no shadow.
class SoftShadow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal shapeRadius READ shapeRadius WRITE setShapeRadius NOTIFY shapeRadiusChanged)
    Q_PROPERTY(qreal strength READ strength WRITE setStrength NOTIFY strengthChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY blurChanged)

public:
    explicit SoftShadow(QQuickItem *parent = nullptr);

    qreal shapeRadius() const { return m_shapeRadius; }
    void setShapeRadius(qreal radius);
    qreal strength() const { return m_strength; }
    void setStrength(qreal strength);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);

    // The layers' count and each one's opacity: where all of them overlap, they add up to
    // `strength`.
    static int layers(qreal blur);
    static qreal layerOpacity(qreal strength, int layers);

    void paint(QPainter *painter) override;

signals:
    void shapeRadiusChanged();
    void strengthChanged();
    void blurChanged();

private:
    qreal m_shapeRadius = 0;
    qreal m_strength = 0;
    qreal m_blur = 0;
};
