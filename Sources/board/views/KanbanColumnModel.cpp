/*
 * Joins a column's header, its full card list and its filtered rows, and tells the view through
 * one changed signal when to read them again.
 */
#include "board/views/KanbanColumnModel.h"

KanbanColumnModel::KanbanColumnModel(const QString &columnID, std::shared_ptr<const KanbanTileContext> context, QObject *parent)
    : QObject(parent)
    , m_all(columnID, std::move(context))
{
    m_column.id = columnID;
    // The count and the empty state follow the rows the filter keeps.
    connect(&m_shown, &QAbstractItemModel::modelReset, this, &KanbanColumnModel::changed);
    connect(&m_shown, &QAbstractItemModel::layoutChanged, this, &KanbanColumnModel::changed);
    connect(&m_shown, &QAbstractItemModel::rowsInserted, this, &KanbanColumnModel::changed);
    connect(&m_shown, &QAbstractItemModel::rowsRemoved, this, &KanbanColumnModel::changed);
}

void KanbanColumnModel::setColumn(const KanbanColumn &column)
{
    // m_column goes first, so a changed raised by row signals while the cards are replaced already
    // reads the new title, tint and empty state.
    m_column = column;
    m_all.setCards(column.cards);
    emit changed();
}

void KanbanColumnModel::setSettings(const KanbanScreenRules::ViewSettings &settings)
{
    m_settings = settings;
    m_shown.setSettings(settings);
    emit changed();
}

void KanbanColumnModel::contextChanged(bool refilter)
{
    m_all.contextChanged();
    if (refilter)
        m_shown.refilter();
    emit changed();
}
