#pragma once

#include "automation/views/ScheduleFormModel.h"
#include "board/BoardController.h"
#include "board/views/KanbanTaskEditorRules.h"

// The card editor sheet over the task board's card editor fields: beyond the sections it shares
// with the job editor, its texts by mode, the priority and whether the card can be saved.
class KanbanTaskEditorModel : public ScheduleFormModel
{
    Q_OBJECT
    QML_ELEMENT

    // The task board's controller, which holds the card editor's fields.
    Q_PROPERTY(BoardController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(int priorityIndex READ priorityIndex NOTIFY changed)

public:
    explicit KanbanTaskEditorModel(QObject *parent = nullptr);

    BoardController *state() const { return m_board.get(); }
    void setState(BoardController *state);

    QString title() const { return texts().title; }
    QString hint() const { return texts().hint; }
    QString saveLabel() const { return texts().saveLabel; }
    bool canSave() const { return m_board && m_board->kanbanEditorCanSave(); }
    int priorityIndex() const
    {
        return m_board ? KanbanTaskEditorRules::priorityIndex(m_board->kanbanEditorPriority()) : -1;
    }

    Q_INVOKABLE void choosePriority(int index);

signals:
    void stateChanged();
    void canSaveChanged();

protected:
    Fields fields() const override;

private:
    FollowedObject<BoardController> m_board{this};

    KanbanTaskEditorRules::Texts texts() const
    {
        return KanbanTaskEditorRules::texts(m_board ? m_board->kanbanEditingCardID() : QString());
    }
};
