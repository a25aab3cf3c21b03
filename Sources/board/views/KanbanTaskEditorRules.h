#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// What the card editor shows by its mode and the priority segments. Pure, so that each is a table.
namespace KanbanTaskEditorRules {

// The sheet's title, its footer hint and its confirming button: a new card exactly while the
// editing id is empty (a blank id is an edit, as the board never trims ids).
struct Texts
{
    QString title;
    QString hint;
    QString saveLabel;
    friend bool operator==(const Texts &, const Texts &) = default;
};
Texts texts(const QString &editingCardID);

// "Low", "Normal", "High", "Urgent": the segments of the priority control, shown as stored.
QStringList priorities();
// The priority's segment; -1 for a priority the control does not offer.
int priorityIndex(const QString &priority);

} // namespace KanbanTaskEditorRules
