#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

// The board's rules as its views call them. A card travels as its stored form (the object
// `KanbanCard::toJson` writes).
class KanbanBoardRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The card's timeline rows, each {title, value, tint}; none for a map that is not a card.
    Q_INVOKABLE static QVariantList timelineItems(const QVariantMap &card, const QString &columnID, bool running,
                                                  const QString &scheduleLabel);
};
