#pragma once

#include "automation/views/CronEditorRules.h"
#include "agents/AgentsController.h"
#include "automation/CronController.h"
#include "channels/ChannelsController.h"
#include "core/FollowedObject.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <initializer_list>

// The sections the job editor and the card editor share, each over its own fields of the
// controller that holds them: the agent, the schedule with its presets and one-shot zone, and the delivery with its
// channel and known destinations. An editor names its fields and their setters; the options,
// the current choices and the writes are the same rules for both.
class ScheduleFormModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString schedulePrompt READ schedulePrompt NOTIFY changed)
    Q_PROPERTY(bool isOneShot READ isOneShot NOTIFY changed)
    Q_PROPERTY(int scheduleKindIndex READ scheduleKindIndex NOTIFY changed)
    Q_PROPERTY(QVariantList agentOptions READ agentOptions NOTIFY changed)
    Q_PROPERTY(int agentIndex READ agentIndex NOTIFY changed)
    Q_PROPERTY(QVariantList zoneOptions READ zoneOptions NOTIFY changed)
    Q_PROPERTY(int zoneIndex READ zoneIndex NOTIFY changed)
    Q_PROPERTY(QString runOnceCaption READ runOnceCaption NOTIFY changed)
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
    Q_PROPERTY(int deliveryModeIndex READ deliveryModeIndex NOTIFY changed)
    Q_PROPERTY(bool choosesChannel READ choosesChannel NOTIFY changed)
    Q_PROPERTY(QVariantList channelOptions READ channelOptions NOTIFY changed)
    Q_PROPERTY(int channelIndex READ channelIndex NOTIFY changed)
    Q_PROPERTY(bool hasUsableChannel READ hasUsableChannel NOTIFY changed)
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY changed)

public:
    QString schedulePrompt() const { return CronEditorRules::schedulePrompt(m_jobs ? fields().kind : QString()); }
    bool isOneShot() const { return m_jobs && fields().kind == QLatin1String("at"); }
    int scheduleKindIndex() const { return m_jobs ? CronEditorRules::scheduleKindIndex(fields().kind) : -1; }
    QVariantList agentOptions() const { return CronEditorRules::toVariant(agentChoices()); }
    int agentIndex() const { return m_jobs ? CronEditorRules::optionIndex(agentChoices(), fields().agentID) : -1; }
    QVariantList zoneOptions() const { return CronEditorRules::toVariant(zoneChoices()); }
    int zoneIndex() const { return m_jobs ? CronEditorRules::optionIndex(zoneChoices(), fields().timeZoneID) : -1; }
    QString runOnceCaption() const;
    QVariantList presets() const { return CronEditorRules::toVariant(presetChoices()); }
    int deliveryModeIndex() const { return m_jobs ? CronEditorRules::deliveryModeIndex(fields().deliveryMode) : -1; }
    bool choosesChannel() const { return deliveryModeIndex() == 1; }
    QVariantList channelOptions() const { return CronEditorRules::toVariant(channelChoices()); }
    int channelIndex() const { return m_jobs ? CronEditorRules::optionIndex(channelChoices(), fields().deliveryChannel) : -1; }
    bool hasUsableChannel() const { return m_jobs && !m_jobs->activeCronDeliveryChannels().isEmpty(); }
    QVariantList destinations() const { return CronEditorRules::toVariant(destinationChoices()); }

    // Each writes its field through its controller's setter, so that the field's own rules run.
    Q_INVOKABLE void chooseScheduleKind(int index);
    Q_INVOKABLE void chooseAgent(int index);
    Q_INVOKABLE void chooseZone(int index);
    Q_INVOKABLE void chooseDeliveryMode(int index);
    Q_INVOKABLE void chooseChannel(int index);
    // The kind first, then the value.
    Q_INVOKABLE void choosePreset(int index);
    // The destination only: the channel and account stay.
    Q_INVOKABLE void chooseDestination(int index);

signals:
    void changed();

protected:
    // A setter of the editor's fields, on the controller that holds them.
    using FieldSetter = std::function<void(const QString &)>;

    // An editor's fields, read when shown.
    struct Fields
    {
        QString agentID;
        QString kind;
        QString value;
        QDateTime atDate;
        QString timeZoneID;
        QString deliveryMode;
        QString deliveryChannel;
        QString deliveryTo;
    };
    // And the setters that write them.
    struct Setters
    {
        FieldSetter agentID;
        FieldSetter kind;
        FieldSetter value;
        FieldSetter timeZoneID;
        FieldSetter deliveryMode;
        FieldSetter deliveryChannel;
        FieldSetter deliveryTo;
    };

    explicit ScheduleFormModel(QObject *parent)
        : QObject(parent)
    {
    }
    // An editor names its setters once it is made (they reach its controller through it).
    void setSetters(Setters setters) { m_setters = std::move(setters); }

    virtual Fields fields() const = 0;
    // Follows the scheduled jobs' controller (none: the form shows nothing): the agent and channel
    // options come from the agents and channels it was given. Connections to the previous one and
    // to its neighbours are dropped. False when it is already the one followed.
    bool followJobs(CronController *jobs);

    FollowedObject<CronController> m_jobs{this};

private:
    void write(const FieldSetter &setter, const QString &value) { setter(value); }
    QList<CronEditorRules::Option> agentChoices() const;
    QList<CronEditorRules::Option> zoneChoices() const;
    QList<CronEditorRules::Option> channelChoices() const;
    QList<CronEditorRules::Pill> presetChoices() const;
    QList<CronEditorRules::Pill> destinationChoices() const;

    Setters m_setters;
};
