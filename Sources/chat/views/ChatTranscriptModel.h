#pragma once

#include "chat/views/ChatMessageRowsModel.h"
#include "chat/ChatMessage.h"
#include "chat/ChatController.h"
#include "core/FollowedObject.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>

// The transcript's rows: the messages of the selected discussion the view shows. A message added
// at the end inserts one row and a changed message (a pin) changes its row, so a long conversation
// is not rebuilt as it grows; anything else (another discussion, a filter) resets the rows.
class ChatTranscriptModel : public ChatMessageRowsModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ChatController *state READ state WRITE setState NOTIFY stateChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        MessageRole,
        TextRole,
        ModelNameRole,
        MetadataRole,
        ImagePathRole,
        // The attached image's file address while it holds a readable image, else empty.
        ImageSourceRole,
        // Whether the image is small enough to decode where it is shown, with no empty frame;
        // a larger one decodes on a worker.
        ImageLoadsAtOnceRole,
        PinnedRole,
        ToolTitleRole,
        ToolIconRole,
        // A reply's rich-text chunks (see ChatRenderedText) of the text shown; empty while a long one
        // is rendered.
        RenderedRole,
        // Whether the text shown is the beginning of a longer message (see ChatLongText), and how
        // many characters the whole has.
        TextCutRole,
        WholeLengthRole,
        // A stored message that cannot be read: one plain line, with no recovery to offer.
        UnreadableRole,
    };

    explicit ChatTranscriptModel(QObject *parent = nullptr);

    ChatController *state() const { return m_state.get(); }
    void setState(ChatController *state);
    // Follows the state's transcript now (also called on each change of it).
    void update();

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void stateChanged();

private:
    // A reply is rendered once, the first time a view asks; a long one on a worker, its row
    // changed when it is ready.
    QStringList rendered(int row) const;

    FollowedObject<ChatController> m_state{this};
    struct Rendering
    {
        size_t textHash = 0;
        QStringList chunks;
    };
    mutable QHash<QUuid, Rendering> m_rendered;
    mutable QSet<QUuid> m_rendering;
};
