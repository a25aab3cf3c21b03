/*
 * Puts the board controller's card editor fields behind the shared schedule form. The controller
 * stays the only holder of the values: fields() reads them from it, the setters write to it, and
 * its signals are passed on as changed or canSaveChanged. setState must link a controller before
 * fields() or a setter runs, as both dereference it.
 */
#include "board/views/KanbanTaskEditorModel.h"

KanbanTaskEditorModel::KanbanTaskEditorModel(QObject *parent)
    : ScheduleFormModel(parent)
{
    // Each writes one field of the card editor, which the task board's controller holds.
    const auto editor = [this](void (BoardController::*setter)(const QString &)) {
        // m_board is looked up at each call, not captured, so setters installed once in the
        // constructor reach whichever controller is linked later.
        return [this, setter](const QString &value) { (m_board.get()->*setter)(value); };
    };
    // Matched by position. All setters have the same type, so two swapped entries would compile
    // and write the wrong field.
    setSetters({editor(&BoardController::setKanbanEditorAgentID), editor(&BoardController::setKanbanEditorScheduleKind),
                editor(&BoardController::setKanbanEditorScheduleValue), editor(&BoardController::setKanbanEditorTimeZoneID),
                editor(&BoardController::setKanbanEditorDeliveryMode),
                editor(&BoardController::setKanbanEditorDeliveryChannel), editor(&BoardController::setKanbanEditorDeliveryTo)});
}

ScheduleFormModel::Fields KanbanTaskEditorModel::fields() const
{
    const BoardController &editor = *m_board.get();
    return {editor.kanbanEditorAgentID(),      editor.kanbanEditorScheduleKind(),  editor.kanbanEditorScheduleValue(),
            editor.kanbanEditorAtDate(),       editor.kanbanEditorTimeZoneID(),    editor.kanbanEditorDeliveryMode(),
            editor.kanbanEditorDeliveryChannel(), editor.kanbanEditorDeliveryTo()};
}

void KanbanTaskEditorModel::setState(BoardController *state)
{
    // Leaving here keeps the connects below from being repeated, which would emit changed twice
    // for each edit.
    if (!m_board.relink(state))
        return;
    // The options come from the scheduled jobs the board was given, with their agents and channels.
    followJobs(state ? state->cron() : nullptr);
    if (state) {
        for (auto signal : {&BoardController::kanbanEditingCardIDChanged, &BoardController::kanbanEditorPriorityChanged,
                            &BoardController::kanbanEditorAgentIDChanged, &BoardController::kanbanEditorScheduleKindChanged,
                            &BoardController::kanbanEditorScheduleValueChanged, &BoardController::kanbanEditorAtDateChanged,
                            &BoardController::kanbanEditorTimeZoneIDChanged, &BoardController::kanbanEditorDeliveryModeChanged,
                            &BoardController::kanbanEditorDeliveryChannelChanged, &BoardController::kanbanEditorDeliveryToChanged})
            connect(state, signal, this, &KanbanTaskEditorModel::changed);
        // Typing the title decides only the button, not the options.
        connect(state, &BoardController::kanbanEditorTitleChanged, this, &KanbanTaskEditorModel::canSaveChanged);
    }
    // Emitted for a null state too, so that bindings drop the old card: canSave turns false and
    // priorityIndex -1.
    emit stateChanged();
    emit changed();
    emit canSaveChanged();
}

void KanbanTaskEditorModel::choosePriority(int index)
{
    if (const auto priority = CronEditorRules::optionValueAt(KanbanTaskEditorRules::priorities(), index); priority && m_board)
        m_board->setKanbanEditorPriority(*priority);
}
