#pragma once

#include "board/views/KanbanCardListModel.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// One column of the board as its view shows it: the header, the stage's description, the cards
// the filters keep with their count, and what it shows when none is visible.
class KanbanColumnModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The board screen makes its columns.")

    Q_PROPERTY(QString columnID READ columnID CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString tint READ tint NOTIFY changed)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool emptyAddsTask READ emptyAddsTask NOTIFY changed)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(KanbanCardFilterModel *cards READ cards CONSTANT)

public:
    KanbanColumnModel(const QString &columnID, std::shared_ptr<const KanbanTileContext> context, QObject *parent = nullptr);

    QString columnID() const { return m_all.columnID(); }
    QString title() const { return m_column.title; }
    QString icon() const { return m_column.icon; }
    QString tint() const { return KanbanScreenRules::kanbanColor(m_column.colorName); }
    QString description() const { return KanbanScreenRules::kanbanColumnDescription(columnID()); }
    int count() const { return m_shown.rowCount(); }
    bool emptyAddsTask() const { return emptyState().addsTask; }
    QString emptyIcon() const { return emptyState().icon; }
    QString emptyText() const { return emptyState().text; }
    KanbanCardFilterModel *cards() { return &m_shown; }
    KanbanCardListModel *allCards() { return &m_all; }

    void setColumn(const KanbanColumn &column);
    void setSettings(const KanbanScreenRules::ViewSettings &settings);
    // The agents, channels or cards in flight changed: the tiles and the filter read them again.
    void contextChanged(bool refilter);

signals:
    void changed();

private:
    KanbanScreenRules::EmptyState emptyState() const
    {
        return KanbanScreenRules::columnEmptyState(m_column, m_settings);
    }

    KanbanColumn m_column;
    KanbanScreenRules::ViewSettings m_settings;
    KanbanCardListModel m_all;
    KanbanCardFilterModel m_shown{&m_all};
};
