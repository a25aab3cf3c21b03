#include "board/views/KanbanTaskEditorModel.h"

KanbanTaskEditorModel::KanbanTaskEditorModel(QObject *parent)
    : ScheduleFormModel({&InstallerViewModel::setKanbanEditorAgentID, &InstallerViewModel::setKanbanEditorScheduleKind,
                         &InstallerViewModel::setKanbanEditorScheduleValue, &InstallerViewModel::setKanbanEditorTimeZoneID,
                         &InstallerViewModel::setKanbanEditorDeliveryMode, &InstallerViewModel::setKanbanEditorDeliveryChannel,
                         &InstallerViewModel::setKanbanEditorDeliveryTo},
                        {&InstallerViewModel::kanbanEditingCardIDChanged, &InstallerViewModel::kanbanEditorPriorityChanged,
                         &InstallerViewModel::kanbanEditorAgentIDChanged, &InstallerViewModel::kanbanEditorScheduleKindChanged,
                         &InstallerViewModel::kanbanEditorScheduleValueChanged, &InstallerViewModel::kanbanEditorAtDateChanged,
                         &InstallerViewModel::kanbanEditorTimeZoneIDChanged, &InstallerViewModel::kanbanEditorDeliveryModeChanged,
                         &InstallerViewModel::kanbanEditorDeliveryChannelChanged, &InstallerViewModel::kanbanEditorDeliveryToChanged},
                        parent)
{
}

ScheduleFormModel::Fields KanbanTaskEditorModel::fields() const
{
    const InstallerViewModel &editor = *m_state.get();
    return {editor.kanbanEditorAgentID(),      editor.kanbanEditorScheduleKind(),  editor.kanbanEditorScheduleValue(),
            editor.kanbanEditorAtDate(),       editor.kanbanEditorTimeZoneID(),    editor.kanbanEditorDeliveryMode(),
            editor.kanbanEditorDeliveryChannel(), editor.kanbanEditorDeliveryTo()};
}

void KanbanTaskEditorModel::followed(InstallerViewModel *state)
{
    // Typing the title decides only the button, not the options.
    connect(state, &InstallerViewModel::kanbanEditorTitleChanged, this, &KanbanTaskEditorModel::canSaveChanged);
    emit canSaveChanged();
}

void KanbanTaskEditorModel::choosePriority(int index)
{
    if (const auto priority = CronEditorRules::optionValueAt(KanbanTaskEditorRules::priorities(), index); priority && m_state)
        m_state->setKanbanEditorPriority(*priority);
}
