#pragma once

#include "shell/StateObjectLink.h"

#include <QtCore/QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The discussions panel's rows, in the order shown: each project's header, and while it is open
// its discussions (or "Drop chats here"); then, when some discussions are in no project, a heading
// and those discussions.
class ChatSidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(InstallerViewModel *state READ state WRITE setState NOTIFY stateChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, ItemIDRole, TitleRole, CountRole, ExpandedRole, SelectedRole, ProjectIDRole };

    struct Row
    {
        QString kind; // "project", "session", "empty" or "heading"
        QString itemID;
        QString title;
        int count = 0;
        bool expanded = false;
        bool selected = false;
        QString projectID;
    };

    explicit ChatSidebarModel(QObject *parent = nullptr);

    InstallerViewModel *state() const { return m_state.get(); }
    void setState(InstallerViewModel *state);

    // What a drop of `text` moves: the trimmed text, or none when nothing is left.
    static std::optional<QString> droppedSessionID(const QString &text);
    // A drop on a project (or on the unfiled heading with an empty id): files the discussion the
    // text names. An empty drop is refused (false); any other is taken, also when it names none.
    Q_INVOKABLE bool drop(const QString &text, const QString &projectID);
    // A project's "Delete project": it awaits the confirmation.
    Q_INVOKABLE void requestDeleteProject(int row);
    // The confirmation is dismissed without deleting.
    Q_INVOKABLE void cancelDeleteProject();
    // A click on a row: a discussion is selected, a project opens or closes.
    Q_INVOKABLE void activate(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void stateChanged();

private:
    void update();

    StateObjectLink m_state{this};
    QList<Row> m_rows;
};
