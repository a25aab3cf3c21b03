/*
 * Fills a flat list of project entries from a background walk and serves it to QML. Setting the
 * workspace or the active flag, and the workspace and chat signals connected here, lead to walk(),
 * which reads the folder on the global thread pool and passes the answer to show(). walk() returns
 * at once until there is a workspace and the panel is active, so these properties can be set in
 * either order. m_generation ties each answer to the walk that asked for it.
 */
#include "developer/views/DeveloperFilesModel.h"

#include "developer/views/DeveloperScreenRules.h"
#include "platform/WorkerCall.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>

DeveloperFilesModel::DeveloperFilesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DeveloperFilesModel::setState(DeveloperController *state)
{
    if (!m_state.relink(state))
        return;
    if (state) {
        connect(state, &DeveloperController::developerProjectPathChanged, this, &DeveloperFilesModel::walk);
        // A reply that changed files switches to this panel, also when it already shows.
        connect(state, &DeveloperController::developerActiveTabChanged, this, [this] {
            // The workspace is read again when the signal arrives, so the check covers one that
            // has gone since.
            if (m_state && DeveloperScreenRules::tabContent(m_state->developerActiveTab()) == QLatin1String("files"))
                walk();
        });
    }
    walk();
    emit stateChanged();
}

void DeveloperFilesModel::setChat(ChatController *chat)
{
    if (!m_chat.relink(chat))
        return;
    // The flag starts from the new chat's own state, so a turn already running when the chat is
    // assigned still triggers a walk when it ends.
    if (chat) {
        // A turn may have written or removed files: once it ends the folder is read again.
        m_lastChatIsSending = chat->chatIsSending();
        connect(chat, &ChatController::chatIsSendingChanged, this, [this] {
            const bool sending = m_chat && m_chat->chatIsSending();
            // std::exchange stores the new value and returns the old one, so only a change from
            // true to false walks; a turn that starts does not.
            if (std::exchange(m_lastChatIsSending, sending) && !sending)
                walk();
        });
    }
    emit chatChanged();
}

void DeveloperFilesModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    // Switching off also comes here but returns before the generation rises, so a walk already
    // under way still delivers its rows.
    walk();
}

void DeveloperFilesModel::walk()
{
    if (!m_state || !m_active)
        return;
    // If walk 2 starts while walk 1 runs, the answer to 1 finds m_generation at 2 and is dropped;
    // loading stays true until 2 answers.
    const quint64 generation = ++m_generation;
    const QString root = m_state->developerProjectPath();
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
    // The worker gets its own copy of the root and touches no member of this model.
    const QFuture<QList<DeveloperProjectFolder::Entry>> walked = WorkerCall::start(
        *QThreadPool::globalInstance(), [root] { return DeveloperProjectFolder::developerProjectFiles(root, shownEntries); });
    WorkerCall::whenAnswered(this, walked, [this, generation, root](const QList<DeveloperProjectFolder::Entry> &entries) {
        if (generation == m_generation)
            show(root, entries);
    });
}

// The root and the entries change inside one reset because relative paths are worked out from
// both. The old count is taken first, so countChanged is emitted only when the number of rows
// differs.
void DeveloperFilesModel::show(const QString &root, QList<DeveloperProjectFolder::Entry> entries)
{
    const int before = count();
    beginResetModel();
    m_root = root;
    m_entries = std::move(entries);
    endResetModel();
    m_loading = false;
    emit loadingChanged();
    if (before != count())
        emit countChanged();
}

int DeveloperFilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DeveloperFilesModel::data(const QModelIndex &index, int role) const
{
    // Invalid, out-of-range and child indexes stop here, so at() below gets an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DeveloperProjectFolder::Entry &entry = m_entries.at(index.row());
    switch (role) {
    case NameRole:
        return QFileInfo(entry.path).fileName();
    case RelativePathRole:
        return DeveloperProjectFolder::developerRelativePath(m_root, entry.path);
    case PathRole:
        return entry.path;
    case IsDirectoryRole:
        return entry.isDirectory;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeveloperFilesModel::roleNames() const
{
    return {{NameRole, "name"}, {RelativePathRole, "relativePath"}, {PathRole, "path"}, {IsDirectoryRole, "isDirectory"}};
}
