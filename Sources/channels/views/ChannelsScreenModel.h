#pragma once

#include "channels/ChannelsController.h"
#include "channels/views/ChannelListModel.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// What the Channels screen and its two panels show of the channels controller, and what their controls
// start. The cards come from `channels`, read by id when a button acts, so that a card acts on the
// record the inventory last published.
class ChannelsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ChannelsController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(ChannelListModel *channels READ channels CONSTANT)

    Q_PROPERTY(int appCount READ appCount NOTIFY countsChanged)
    Q_PROPERTY(int connectedCount READ connectedCount NOTIFY countsChanged)
    Q_PROPERTY(int accountCount READ accountCount NOTIFY countsChanged)
    Q_PROPERTY(int toConnectCount READ toConnectCount NOTIFY countsChanged)

    // Credential panel: its profile, recomputed from the channel it was opened for.
    Q_PROPERTY(QString credentialTitle READ credentialTitle NOTIFY credentialChanged)
    Q_PROPERTY(QString credentialSubtitle READ credentialSubtitle NOTIFY credentialChanged)
    Q_PROPERTY(QString credentialPrimaryButton READ credentialPrimaryButton NOTIFY credentialChanged)
    Q_PROPERTY(bool credentialAvailable READ credentialAvailable NOTIFY credentialChanged)
    // {id, label, placeholder, secure, required, help} per field, in profile order.
    Q_PROPERTY(QVariantList credentialFields READ credentialFields NOTIFY credentialChanged)
    // Bumped whenever the entered values change; inputs pass it to credentialValue().
    Q_PROPERTY(int credentialValuesRevision READ credentialValuesRevision NOTIFY credentialValuesChanged)
    Q_PROPERTY(QString credentialStatusText READ credentialStatusText NOTIFY statusChanged)
    Q_PROPERTY(bool credentialStatusIsFailure READ credentialStatusIsFailure NOTIFY statusChanged)
    Q_PROPERTY(QString telegramStatusText READ telegramStatusText NOTIFY statusChanged)
    Q_PROPERTY(bool telegramStatusIsFailure READ telegramStatusIsFailure NOTIFY statusChanged)

public:
    explicit ChannelsScreenModel(QObject *parent = nullptr);

    ChannelsController *state() const { return m_state.get(); }
    void setState(ChannelsController *state);
    ChannelListModel *channels() { return &m_channels; }

    int appCount() const;
    int connectedCount() const;
    int accountCount() const;
    int toConnectCount() const;

    QString credentialTitle() const;
    QString credentialSubtitle() const;
    QString credentialPrimaryButton() const;
    bool credentialAvailable() const;
    QVariantList credentialFields() const;
    int credentialValuesRevision() const { return m_credentialValuesRevision; }
    QString credentialStatusText() const;
    bool credentialStatusIsFailure() const;
    QString telegramStatusText() const;
    bool telegramStatusIsFailure() const;

    // The entered value of a credential field, "" while it has none; writing it adds the key.
    Q_INVOKABLE QString credentialValue(const QString &fieldID, int revision) const;
    Q_INVOKABLE void setCredentialValue(const QString &fieldID, const QString &text);

    // A card's buttons, for the record of that id: Connect (and Edit) open Telegram's own panel for
    // Telegram, closing the credential panel, and the credential panel for every other kind.
    Q_INVOKABLE void connectChannel(const QString &channelID);
    Q_INVOKABLE void repairChannel(const QString &channelID);
    // `target`: the recipient typed beside the button, or empty for the channel's known chat.
    Q_INVOKABLE void testChannel(const QString &channelID, const QString &target = QString());

    // The screen becomes current: one inventory while none has run since start.
    Q_INVOKABLE void shown();
    // The channels documentation page in the browser, on a worker; its result is dropped.
    Q_INVOKABLE void openDocs();

signals:
    void stateChanged();
    void countsChanged();
    void credentialChanged();
    void credentialValuesChanged();
    void statusChanged();

private:
    void updateChannels();
    std::optional<ChannelInfo> channelRecord(const QString &channelID) const;

    FollowedObject<ChannelsController> m_state{this};
    ChannelListModel m_channels;
    int m_credentialValuesRevision = 0;
};
