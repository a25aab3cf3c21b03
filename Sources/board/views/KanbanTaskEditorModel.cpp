#include "board/views/KanbanTaskEditorModel.h"

namespace {

// Writes one field of the card editor, which the task board's controller holds.
template <void (BoardController::*setter)(const QString &)>
void writeEditor(InstallerViewModel &state, const QString &value)
{
    (state.board()->*setter)(value);
}

} // namespace

KanbanTaskEditorModel::KanbanTaskEditorModel(QObject *parent)
    : ScheduleFormModel({&writeEditor<&BoardController::setKanbanEditorAgentID>,
                         &writeEditor<&BoardController::setKanbanEditorScheduleKind>,
                         &writeEditor<&BoardController::setKanbanEditorScheduleValue>,
                         &writeEditor<&BoardController::setKanbanEditorTimeZoneID>,
                         &writeEditor<&BoardController::setKanbanEditorDeliveryMode>,
                         &writeEditor<&BoardController::setKanbanEditorDeliveryChannel>,
                         &writeEditor<&BoardController::setKanbanEditorDeliveryTo>},
                        {}, parent)
{
}

ScheduleFormModel::Fields KanbanTaskEditorModel::fields() const
{
    const BoardController &editor = *m_state->board();
    return {editor.kanbanEditorAgentID(),      editor.kanbanEditorScheduleKind(),  editor.kanbanEditorScheduleValue(),
            editor.kanbanEditorAtDate(),       editor.kanbanEditorTimeZoneID(),    editor.kanbanEditorDeliveryMode(),
            editor.kanbanEditorDeliveryChannel(), editor.kanbanEditorDeliveryTo()};
}

void KanbanTaskEditorModel::followed(InstallerViewModel *state)
{
    for (auto signal : {&BoardController::kanbanEditingCardIDChanged, &BoardController::kanbanEditorPriorityChanged,
                        &BoardController::kanbanEditorAgentIDChanged, &BoardController::kanbanEditorScheduleKindChanged,
                        &BoardController::kanbanEditorScheduleValueChanged, &BoardController::kanbanEditorAtDateChanged,
                        &BoardController::kanbanEditorTimeZoneIDChanged, &BoardController::kanbanEditorDeliveryModeChanged,
                        &BoardController::kanbanEditorDeliveryChannelChanged, &BoardController::kanbanEditorDeliveryToChanged})
        connect(state->board(), signal, this, &KanbanTaskEditorModel::changed);
    // Typing the title decides only the button, not the options.
    connect(state->board(), &BoardController::kanbanEditorTitleChanged, this, &KanbanTaskEditorModel::canSaveChanged);
    emit canSaveChanged();
}

void KanbanTaskEditorModel::choosePriority(int index)
{
    if (const auto priority = CronEditorRules::optionValueAt(KanbanTaskEditorRules::priorities(), index); priority && m_state)
        m_state->board()->setKanbanEditorPriority(*priority);
}
