/*
 * Defines the five fixed columns, converts a column and its cards to and from JSON, and searches
 * cards across a whole board. Decoding is strict about the column's own fields but tolerant of its
 * cards, so one bad card does not cost the others. The order of columns and cards in the lists is
 * the board's order, and the searches follow it.
 */
#include "board/KanbanColumn.h"

#include "platform/RecordCoding.h"

#include <QtCore/QJsonArray>

using platform::RecordCoding;

namespace {
namespace columnKeys {
constexpr QLatin1String id("id");
constexpr QLatin1String title("title");
constexpr QLatin1String icon("icon");
constexpr QLatin1String colorName("colorName");
constexpr QLatin1String cards("cards");
} // namespace columnKeys
} // namespace

const QList<KanbanColumn> &KanbanColumn::defaults()
{
    // Built on the first call and shared by reference afterwards, so callers copy the list before
    // changing it. The ids are what restoring matches stored columns by; changing one would leave
    // the cards stored under the old id unmatched.
    static const QList<KanbanColumn> columns{
        {QStringLiteral("backlog"), QStringLiteral("Backlog"), QStringLiteral("tray.full"), QStringLiteral("gray"), {}},
        {QStringLiteral("ready"), QStringLiteral("Ready"), QStringLiteral("checklist"), QStringLiteral("blue"), {}},
        {QStringLiteral("doing"), QStringLiteral("In Progress"), QStringLiteral("bolt.fill"), QStringLiteral("red"), {}},
        {QStringLiteral("review"), QStringLiteral("Review"), QStringLiteral("eye.fill"), QStringLiteral("purple"), {}},
        {QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("checkmark.seal.fill"), QStringLiteral("green"),
         {}},
    };
    return columns;
}

QJsonObject KanbanColumn::toJson() const
{
    QJsonArray encodedCards;
    for (const KanbanCard &card : cards)
        encodedCards.append(card.toJson());
    return QJsonObject{
        {columnKeys::id, id},
        {columnKeys::title, title},
        {columnKeys::icon, icon},
        {columnKeys::colorName, colorName},
        {columnKeys::cards, encodedCards},
    };
}

std::optional<KanbanColumn> KanbanColumn::fromJson(const QJsonValue &value, qsizetype *skipped)
{
    // A value that is not an object turns into an empty one and is rejected by the check below.
    const QJsonObject object = value.toObject();
    auto id = RecordCoding::string(object, columnKeys::id);
    auto title = RecordCoding::string(object, columnKeys::title);
    auto icon = RecordCoding::string(object, columnKeys::icon);
    auto colorName = RecordCoding::string(object, columnKeys::colorName);
    const QJsonValue cards = object.value(columnKeys::cards);
    // An empty "cards" array is accepted and gives an empty column; a missing one rejects the
    // whole column.
    if (!id || !title || !icon || !colorName || !cards.isArray())
        return std::nullopt;
    return KanbanColumn{std::move(*id), std::move(*title), std::move(*icon), std::move(*colorName),
                        RecordCoding::decodeEach<KanbanCard>(cards.toArray(), &KanbanCard::fromJson, skipped)};
}

QList<KanbanCard> KanbanColumn::kanbanCards(const QList<KanbanColumn> &columns)
{
    QList<KanbanCard> cards;
    for (const KanbanColumn &column : columns)
        cards.append(column.cards);
    return cards;
}

std::optional<KanbanColumn::CardLocation> KanbanColumn::kanbanCardLocation(const QList<KanbanColumn> &columns,
                                                                          const QString &cardID)
{
    // Scans in board order and stops at the first match. The result is a pair of positions, not a
    // reference, so it holds only until columns or cards are inserted, removed or moved.
    for (qsizetype column = 0; column < columns.size(); ++column) {
        const QList<KanbanCard> &cards = columns.at(column).cards;
        for (qsizetype card = 0; card < cards.size(); ++card) {
            if (cards.at(card).id == cardID)
                return CardLocation{column, card};
        }
    }
    return std::nullopt;
}
