/*
 * Serves one message as list rows, each row a slice of a single masked text. Both setters lead to
 * load(), which empties the rows at once, starts a worker on a copy of the text and fills the rows
 * when its answer arrives. The text and the page starts belong together, so they change inside the
 * same model reset.
 */
#include "chat/views/ChatWholeMessageModel.h"

#include "chat/views/ChatLongText.h"
#include "engine/SecretRedactor.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

#include <utility>

namespace {

struct ChatWholeMessagePages
{
    QString text;
    QList<qsizetype> starts;
};

} // namespace

ChatWholeMessageModel::ChatWholeMessageModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ChatWholeMessageModel::setActions(ChatTranscriptActions *actions)
{
    if (m_actions == actions)
        return;
    m_actions = actions;
    emit actionsChanged();
    load();
}

void ChatWholeMessageModel::setMessageID(const QString &messageID)
{
    if (m_messageID == messageID)
        return;
    m_messageID = messageID;
    load();
}

void ChatWholeMessageModel::load()
{
    const int generation = ++m_generation;
    const std::optional<ChatMessage> found = m_actions && !m_messageID.isEmpty() ? m_actions->message(m_messageID) : std::nullopt;
    beginResetModel();
    m_text.clear();
    m_starts.clear();
    endResetModel();
    // Measured before the masking, so it can differ from the combined length of the pages.
    m_wholeLength = found ? found->text.size() : 0;
    // Sent also when just the actions changed, because wholeLength is announced through this
    // signal.
    emit messageIDChanged();
    // Moving from one found message to another during a load leaves the flag true, and no signal
    // is sent.
    const bool wasLoading = std::exchange(m_loading, bool(found));
    if (wasLoading != m_loading)
        emit loadingChanged();
    if (!found)
        return;
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), [text = found->text] {
        // Masked before it is cut: the starts must be offsets into the masked text, and a cut made
        // first could split a secret between two pages.
        ChatWholeMessagePages pages{SecretRedactor::redactConfigText(text), {}};
        pages.starts = ChatLongText::pageStarts(pages.text);
        return pages;
    }), [this, generation](const ChatWholeMessagePages &pages) {
        if (generation != m_generation)
            return;
        beginResetModel();
        m_text = pages.text;
        m_starts = pages.starts;
        endResetModel();
        m_loading = false;
        emit loadingChanged();
    });
}

int ChatWholeMessageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_starts.size());
}

QVariant ChatWholeMessageModel::data(const QModelIndex &index, int role) const
{
    if (role != PageRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype start = m_starts[index.row()];
    // The last page has no next start and runs to the end of the text: starts 0 and 3000 in 5000
    // characters give pages of 3000 and 2000.
    const qsizetype end = index.row() + 1 < m_starts.size() ? m_starts[index.row() + 1] : m_text.size();
    return m_text.mid(start, end - start);
}

QHash<int, QByteArray> ChatWholeMessageModel::roleNames() const
{
    return {{PageRole, "page"}};
}
