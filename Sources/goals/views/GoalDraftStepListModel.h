#pragma once

#include "goals/GoalExecutionPlan.h"

#include <QtCore/QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The draft plan's steps as the review editor lists them, each row identified by its step id. An
// edit of a field changes the row in place and a reorder moves rows, so that the field being typed
// in is never rebuilt under the cursor.
class GoalDraftStepListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The goal screen's model owns its step list.")

public:
    enum Role {
        StepIDRole = Qt::UserRole + 1,
        NumberRole,
        TitleRole,
        OutcomeRole,
        CriteriaRole, // the criteria joined with " | "
        CanMoveUpRole,
        CanMoveDownRole,
        CanRemoveRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setSteps(const QList<GoalPlanStep> &steps);
    const QList<GoalPlanStep> &steps() const { return m_steps; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<GoalPlanStep> m_steps;
};
