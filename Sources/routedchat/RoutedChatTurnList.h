#pragma once

#include "routedchat/RoutedChatTurn.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

// The routed conversation as the screen lists it, oldest first: a new turn inserts one row, a
// settled turn changes its row, a new conversation resets the list.
class RoutedChatTurnList : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        TurnIdRole = Qt::UserRole + 1,
        PromptRole,
        CreatedAtRole,
        RouteTaskRole,
        RouterTaskRole,
        ModelIDRole,
        ExplanationRole,
        RouteMarginRole, // null without a margin
        WasAmbiguousRole,
        ExcerptedRole,
        RouterModelRole,
        ProbabilitiesRole,
        ReplyRole, // the optional fields are null when none
        ActualModelIDRole,
        InputTokensRole,
        OutputTokensRole,
        ModelMatchedRole,
        ErrorRole,
        IsPendingRole,
        RouteCardRole,   // the route card's texts (see RoutedChatScreenRules::RouteCardLines)
        ReplyIsLongRole, // the reply offers "Show full reply"
        TimeOfDayRole,   // the creation time in the locale's short time format
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<RoutedChatTurn> &turns() const { return m_turns; }
    void reset(QList<RoutedChatTurn> turns);
    void append(RoutedChatTurn turn);
    // The row of the turn with this id; -1 when it is gone.
    qsizetype indexOf(const QUuid &id) const;
    void replace(qsizetype row, RoutedChatTurn turn);

private:
    QList<RoutedChatTurn> m_turns;
    // Whether each turn's reply is long, counted once per reply: grapheme counting is too slow to
    // repeat at every redraw of a long conversation.
    QList<bool> m_longReplies;
};
