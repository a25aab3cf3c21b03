#pragma once

#include "chat/ChatMessage.h"
#include "chat/views/ChatMessageRowsModel.h"
#include "shell/StateObjectLink.h"

#include <QtQml/qqmlregistration.h>

// The developer transcript's rows: the messages of the active developer session. A message added at
// the end inserts one row and a changed message changes its row, so a long session is not rebuilt
// as it grows; another session resets the rows.
class DeveloperTranscriptModel : public ChatMessageRowsModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(InstallerViewModel *state READ state WRITE setState NOTIFY stateChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        RoleRole,
        KindRole,      // "user", "error" or "agent"
        LabelRole,
        TintRole,      // the palette role of the label and the frame
        ModelNameRole, // empty when none is shown
        TextRole,      // what the body shows
        CopyTextRole,  // the stored text; redacted when copied
        MetadataRole,
    };

    explicit DeveloperTranscriptModel(QObject *parent = nullptr);

    InstallerViewModel *state() const { return m_state.get(); }
    void setState(InstallerViewModel *state);
    void update();

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void stateChanged();

private:
    StateObjectLink m_state{this};
};
