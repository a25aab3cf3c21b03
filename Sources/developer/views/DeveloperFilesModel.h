#pragma once

#include "chat/ChatController.h"
#include "core/FollowedObject.h"
#include "developer/DeveloperController.h"
#include "developer/DeveloperProjectFolder.h"

#include <QtCore/QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The Files panel's rows: the first 120 entries of the project folder, folders first. The folder is
// walked on a worker while the panel is active, again when the project changes, when the files tab
// is chosen again and when a chat turn ends; a walk that finishes after a newer one began is
// dropped.
class DeveloperFilesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DeveloperController *state READ state WRITE setState NOTIFY stateChanged)
    // The chat, whose turns may change the folder.
    Q_PROPERTY(ChatController *chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr int shownEntries = 120;

    enum Role {
        NameRole = Qt::UserRole + 1,
        RelativePathRole,
        PathRole,
        IsDirectoryRole,
    };

    explicit DeveloperFilesModel(QObject *parent = nullptr);

    DeveloperController *state() const { return m_state.get(); }
    void setState(DeveloperController *state);
    ChatController *chat() const { return m_chat.get(); }
    void setChat(ChatController *chat);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool loading() const { return m_loading; }
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void stateChanged();
    void chatChanged();
    void activeChanged();
    void loadingChanged();
    void countChanged();

private:
    void walk();
    void show(const QString &root, QList<DeveloperProjectFolder::Entry> entries);

    FollowedObject<DeveloperController> m_state{this};
    FollowedObject<ChatController> m_chat{this};
    bool m_active = false;
    bool m_loading = false;
    bool m_lastChatIsSending = false;
    quint64 m_generation = 0;
    QString m_root;
    QList<DeveloperProjectFolder::Entry> m_entries;
};
