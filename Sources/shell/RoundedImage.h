#pragma once

#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

// A picture scaled to fit the item (aspect ratio kept, centred) and clipped to the item's
// rectangle with rounded corners. Qt Quick clips children only to straight edges; this draws
// the rounded clip itself, so it looks the same on every scene-graph backend.
class RoundedImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged) // a file or qrc URL
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void radiusChanged();

private:
    QUrl m_source;
    QImage m_image; // decoded on the main thread; painting may run on the render thread
    qreal m_radius = 0;
};
