/*
 * Stands between the QML of the Channels screen and a ChannelsController. Changes in the
 * controller arrive through the connections made in setState() and are passed on as a few broader
 * signals, after which QML reads the getters again. User actions go the other way: a channel id is
 * looked up in the controller's current records and the record found is handed to the matching
 * controller call. The controller may be absent, in which case getters give fallback values and
 * actions do nothing.
 */
#include "channels/views/ChannelsScreenModel.h"

#include "agents/AgentScreenRules.h"
#include "channels/ChannelCredentialProfile.h"
#include "channels/ChannelScreenRules.h"
#include "core/OpenClawAction.h"
#include "core/OpenClawDocs.h"
#include "platform/ToolPaths.h"

ChannelsScreenModel::ChannelsScreenModel(QObject *parent)
    : QObject(parent)
{
}

void ChannelsScreenModel::setState(ChannelsController *state)
{
    // When relink() returns false nothing is connected or announced, so this part must stay ahead
    // of the connections.
    if (!m_state.relink(state))
        return;
    if (m_state) {
        ChannelsController *linked = m_state.get();
        connect(linked, &ChannelsController::channelsChanged, this, &ChannelsScreenModel::updateChannels);
        // Naming this model as the context ends the connection when the model is destroyed, so the
        // lambda does not run on a dead object.
        connect(linked, &ChannelsController::channelActionInProgressChanged, this,
                [this] { m_channels.setActionInProgress(m_state->channelActionInProgress()); });
        // The profile behind the credential getters is built from both the id and the label, so a
        // change of either one is reported as the same signal.
        for (auto signal : {&ChannelsController::channelCredentialIDChanged, &ChannelsController::channelCredentialLabelChanged})
            connect(linked, signal, this, &ChannelsScreenModel::credentialChanged);
        connect(linked, &ChannelsController::channelCredentialValuesChanged, this, [this] {
            // Raised before the signal, so that whoever reacts to it already reads the new number.
            ++m_credentialValuesRevision;
            emit credentialValuesChanged();
        });
        for (auto signal : {&ChannelsController::channelCredentialStatusChanged, &ChannelsController::telegramSetupStatusChanged})
            connect(linked, signal, this, &ChannelsScreenModel::statusChanged);
    }
    // The connections report only later changes, so the present state is pulled once here. This
    // also runs without a controller: the list becomes empty, the action text is cleared and QML
    // reads the fallbacks.
    updateChannels();
    m_channels.setActionInProgress(m_state ? m_state->channelActionInProgress() : QString());
    emit stateChanged();
    emit credentialChanged();
    emit statusChanged();
}

void ChannelsScreenModel::updateChannels()
{
    // The list is replaced before the signal because the count getters read it from m_channels.
    m_channels.setChannels(m_state ? m_state->channels() : QList<ChannelInfo>());
    emit countsChanged();
}

// Counted from the model's own list and not from the controller, so the number agrees with the
// cards on screen. The other three counts work the same way.
int ChannelsScreenModel::appCount() const
{
    return ChannelScreenRules::counts(m_channels.channels()).apps;
}

int ChannelsScreenModel::connectedCount() const
{
    return ChannelScreenRules::counts(m_channels.channels()).connected;
}

int ChannelsScreenModel::accountCount() const
{
    return ChannelScreenRules::counts(m_channels.channels()).accounts;
}

int ChannelsScreenModel::toConnectCount() const
{
    return ChannelScreenRules::counts(m_channels.channels()).toConnect;
}

namespace {

// Without a controller this gives a default-constructed profile, which spares the getters below a
// null check. The profile is built anew on each call, so it follows the current id and label.
ChannelCredentialProfile channelsScreenProfile(const ChannelsController *state)
{
    return state ? ChannelCredentialProfile::forChannel(state->channelCredentialID(), state->channelCredentialLabel())
                 : ChannelCredentialProfile();
}

} // namespace

QString ChannelsScreenModel::credentialTitle() const
{
    return channelsScreenProfile(m_state.get()).title;
}

QString ChannelsScreenModel::credentialSubtitle() const
{
    return channelsScreenProfile(m_state.get()).subtitle;
}

QString ChannelsScreenModel::credentialPrimaryButton() const
{
    return channelsScreenProfile(m_state.get()).primaryButton;
}

bool ChannelsScreenModel::credentialAvailable() const
{
    return channelsScreenProfile(m_state.get()).available;
}

// The map keys are the names under which QML reads each field, so they have to change together
// with the delegates.
QVariantList ChannelsScreenModel::credentialFields() const
{
    QVariantList fields;
    for (const ChannelCredentialField &field : channelsScreenProfile(m_state.get()).fields)
        fields << QVariantMap{{QStringLiteral("id"), field.id},
                              {QStringLiteral("label"), field.label},
                              {QStringLiteral("placeholder"), field.placeholder},
                              {QStringLiteral("secure"), field.secure},
                              {QStringLiteral("required"), field.required},
                              {QStringLiteral("help"), field.help}};
    return fields;
}

QString ChannelsScreenModel::credentialStatusText() const
{
    // A missing controller is treated like an empty status, and the failure check below then
    // answers false.
    return ChannelScreenRules::credentialStatusText(m_state ? m_state->channelCredentialStatus() : QString());
}

bool ChannelsScreenModel::credentialStatusIsFailure() const
{
    return m_state && ChannelScreenRules::credentialStatusIsFailure(m_state->channelCredentialStatus());
}

QString ChannelsScreenModel::telegramStatusText() const
{
    return ChannelScreenRules::telegramStatusText(m_state ? m_state->telegramSetupStatus() : QString());
}

bool ChannelsScreenModel::telegramStatusIsFailure() const
{
    return m_state && ChannelScreenRules::telegramStatusIsFailure(m_state->telegramSetupStatus());
}

// The unnamed number has no effect on the result. It lets a QML binding pass in a value that
// changes, such as a revision counter, so that the binding is evaluated again; a method call alone
// gives it nothing to watch.
QString ChannelsScreenModel::credentialValue(const QString &fieldID, int) const
{
    return m_state ? m_state->channelCredentialValues().value(fieldID) : QString();
}

void ChannelsScreenModel::setCredentialValue(const QString &fieldID, const QString &text)
{
    if (!m_state)
        return;
    ChannelsController::TextMap values = m_state->channelCredentialValues();
    // value() gives an empty string for a missing field too, so contains() is needed to let an
    // empty text be stored the first time. Returning on equal text also stops an edit from echoing
    // between the input and the controller.
    if (values.contains(fieldID) && values.value(fieldID) == text)
        return;
    values.insert(fieldID, text);
    m_state->setChannelCredentialValues(values);
}

// Searches the controller's records at the time of the call, so an action works on the current
// record. A result implies that m_state is set, which the callers below rely on when they use it
// unchecked. The record is a copy and stays valid if the list changes during the action.
std::optional<ChannelInfo> ChannelsScreenModel::channelRecord(const QString &channelID) const
{
    if (m_state)
        for (const ChannelInfo &channel : m_state->channels())
            if (channel.id == channelID)
                return channel;
    return std::nullopt;
}

void ChannelsScreenModel::connectChannel(const QString &channelID)
{
    const std::optional<ChannelInfo> channel = channelRecord(channelID);
    if (!channel)
        return;
    if (ChannelScreenRules::connectOpensTelegram(*channel)) {
        // Only the Telegram path closes the credential panel, and it does so before its own setup
        // begins.
        m_state->setShowChannelCredentialPanel(false);
        m_state->beginTelegramSetup(channel);
    } else {
        m_state->beginChannelCredentialSetup(*channel);
    }
}

void ChannelsScreenModel::repairChannel(const QString &channelID)
{
    if (const std::optional<ChannelInfo> channel = channelRecord(channelID))
        m_state->repairChannelConnection(*channel);
}

void ChannelsScreenModel::testChannel(const QString &channelID, const QString &target)
{
    if (const std::optional<ChannelInfo> channel = channelRecord(channelID))
        m_state->sendChannelTestMessage(*channel, target);
}

void ChannelsScreenModel::shown()
{
    // The rule decides from the current status, so showing the screen again does not by itself
    // cause a reload.
    if (m_state && ChannelScreenRules::loadsOnShow(m_state->channelsStatus()))
        m_state->refreshChannels();
}

void ChannelsScreenModel::openDocs()
{
    // As on the Agents screen: the profile guard may refuse it, and a browser that does not open is
    // not reported.
    const QString command = AgentScreenRules::openDocsCommand(platform::ToolPaths::path(platform::Tool::Open),
                                                              openClawDocsAddress(QStringLiteral("/channels")));
    // The command is captured by value, so the task owns its text and does not depend on this
    // function's local variable.
    OpenClawAction::start(
        this, [command](InstallerEngine &) { return OpenClawAction::run(command, OpenClawAction::limits().listing); },
        [](const ShellResult &) {});
}
