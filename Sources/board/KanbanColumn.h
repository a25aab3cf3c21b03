#pragma once

#include "board/KanbanCard.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One of the board's five fixed columns, its cards top first.
struct KanbanColumn
{
    QString id;
    QString title;
    QString icon; // a symbol name
    QString colorName;
    QList<KanbanCard> cards;

    // Backlog, Ready, In Progress, Review, Done: the board's vocabulary, in board order, empty.
    static const QList<KanbanColumn> &defaults();

    QJsonObject toJson() const;
    // None without "id", "title", "icon", "colorName" (texts) or "cards" (an array). A card that
    // cannot be read is left out and counted in `skipped`; the others are kept.
    static std::optional<KanbanColumn> fromJson(const QJsonValue &value, qsizetype *skipped);

    // Every card, column by column in board order, each column top first.
    static QList<KanbanCard> kanbanCards(const QList<KanbanColumn> &columns);
    struct CardLocation
    {
        qsizetype column = 0;
        qsizetype card = 0;
        friend bool operator==(const CardLocation &, const CardLocation &) = default;
    };
    // Where the first card with the id stands; none when no card has it.
    static std::optional<CardLocation> kanbanCardLocation(const QList<KanbanColumn> &columns, const QString &cardID);

    friend bool operator==(const KanbanColumn &, const KanbanColumn &) = default;
};
