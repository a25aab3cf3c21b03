/*
 * Gives the card editor its texts for adding or editing, and the priorities with their positions.
 */
#include "board/views/KanbanTaskEditorRules.h"

namespace KanbanTaskEditorRules {

Texts texts(const QString &editingCardID)
{
    if (editingCardID.isEmpty())
        return {QStringLiteral("New Kanban Task"), QStringLiteral("The card stays editable after it is added."),
                QStringLiteral("Add Task")};
    return {QStringLiteral("Edit Kanban Task"), QStringLiteral("Changes update the selected card immediately."),
            QStringLiteral("Save Task")};
}

QStringList priorities()
{
    // The order is a contract: priorityIndex returns a position in it and choosePriority reads one
    // back, so "High" is 2 both ways.
    return {QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High"), QStringLiteral("Urgent")};
}

int priorityIndex(const QString &priority)
{
    return int(priorities().indexOf(priority));
}

} // namespace KanbanTaskEditorRules
