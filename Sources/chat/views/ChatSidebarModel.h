#pragma once

#include "chat/ChatController.h"
#include "core/FollowedObject.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The discussions panel's rows, in the order shown: each project's header, and while it is open
// its brief (or, while it is edited, the brief's editor) and its discussions (or "Drop chats
// here"); then, when some discussions are in no project, a heading and those discussions.
class ChatSidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ChatController *state READ state WRITE setState NOTIFY stateChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, ItemIDRole, TitleRole, CountRole, ExpandedRole, SelectedRole, ProjectIDRole,
        IconRole, ColorRole, EditingRole, DetailRole
    };

    struct Row
    {
        QString kind; // "project", "brief", "editor", "session", "empty" or "heading"
        QString itemID;
        QString title; // a brief row's text is its brief as stored
        int count = 0;
        bool expanded = false;
        bool selected = false;
        QString projectID;
        QString icon;      // a project's symbol
        QString colorRole; // a project's colour, a palette name
        bool editing = false;
        QString detail; // a discussion's second line
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit ChatSidebarModel(QObject *parent = nullptr);

    ChatController *state() const { return m_state.get(); }
    void setState(ChatController *state);

    // A project's colour as the palette names it: the system colour of its name, and the accent
    // for "red" and for any name the menu does not offer.
    Q_INVOKABLE static QString chatProjectColor(const QString &colorName);
    // What the project menu offers, in its order: symbols, and colour names with their labels.
    Q_INVOKABLE static QStringList projectIcons();
    Q_INVOKABLE static QStringList projectColorNames();
    Q_INVOKABLE static QString projectColorLabel(const QString &colorName);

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
    // The project's title and brief are edited in place; Save keeps them, Cancel drops both.
    Q_INVOKABLE void beginEditing(int row);
    Q_INVOKABLE void commitEditing();
    Q_INVOKABLE void cancelEditing();
    // The project menu's restyling: a symbol or a colour, the other kept.
    Q_INVOKABLE void setProjectIcon(int row, const QString &icon);
    Q_INVOKABLE void setProjectColor(int row, const QString &colorName);
    // A discussion's menu: into a project (lifted to its top), or out of every project.
    Q_INVOKABLE void moveSession(int row, const QString &projectID);
    Q_INVOKABLE void removeSessionFromProject(int row);
    // The projects' ids and titles, for the discussion menu's "Move to project".
    Q_INVOKABLE QVariantList projects() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void stateChanged();

private:
    void update();
    // The project a project row shows, when the row is one.
    std::optional<ChatProject> projectAt(int row) const;

    FollowedObject<ChatController> m_state{this};
    QList<Row> m_rows;
};
