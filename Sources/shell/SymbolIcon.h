#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

// Draws one icon, named by its SF Symbol name, in one colour, fitted into a `size` square. Views
// use it as `Icon` (Icon.qml), which starts in the primary text colour:
//     Icon { symbol: "trash"; color: UI.muted; size: 12 }
// Write each name as a text literal on the line of its `symbol:` property (also in conditional
// expressions): a test reads them from the sources and checks that the map knows every one.
// A name the map does not know draws a neutral placeholder and is reported once on standard
// error, so that a missing entry shows in the window and in the test output.
class SymbolIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    // True while a name is set that the symbol map does not know.
    Q_PROPERTY(bool placeholder READ isPlaceholder NOTIFY symbolChanged)

public:
    explicit SymbolIcon(QQuickItem *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool isPlaceholder() const { return !m_symbol.isEmpty() && m_svg.isEmpty(); }

    void paint(QPainter *painter) override;

signals:
    void symbolChanged();
    void colorChanged();
    void sizeChanged();

private:
    void paintPlaceholder(QPainter *painter, const QRectF &box) const;

    QString m_symbol;
    QByteArray m_svg; // the picture's source, read on the main thread; painting may run elsewhere
    QColor m_color = Qt::black;
    qreal m_size = 16;
};
