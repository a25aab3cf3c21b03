#pragma once

#include "automation/views/CronEditorRules.h"
#include "shell/InstallerViewModel.h"
#include "shell/StateObjectLink.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <initializer_list>

// The sections the job editor and the card editor share, each over its own fields of the state
// object: the agent, the schedule with its presets and one-shot zone, and the delivery with its
// channel and known destinations. An editor names its fields and their setters; the options,
// the current choices and the writes are the same rules for both.
class ScheduleFormModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(InstallerViewModel *state READ state WRITE setState NOTIFY stateChanged)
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
    InstallerViewModel *state() const { return m_state.get(); }
    void setState(InstallerViewModel *state);

    QString schedulePrompt() const { return CronEditorRules::schedulePrompt(m_state ? fields().kind : QString()); }
    bool isOneShot() const { return m_state && fields().kind == QLatin1String("at"); }
    int scheduleKindIndex() const { return m_state ? CronEditorRules::scheduleKindIndex(fields().kind) : -1; }
    QVariantList agentOptions() const { return CronEditorRules::toVariant(agentChoices()); }
    int agentIndex() const { return m_state ? CronEditorRules::optionIndex(agentChoices(), fields().agentID) : -1; }
    QVariantList zoneOptions() const { return CronEditorRules::toVariant(zoneChoices()); }
    int zoneIndex() const { return m_state ? CronEditorRules::optionIndex(zoneChoices(), fields().timeZoneID) : -1; }
    QString runOnceCaption() const;
    QVariantList presets() const { return CronEditorRules::toVariant(presetChoices()); }
    int deliveryModeIndex() const { return m_state ? CronEditorRules::deliveryModeIndex(fields().deliveryMode) : -1; }
    bool choosesChannel() const { return deliveryModeIndex() == 1; }
    QVariantList channelOptions() const { return CronEditorRules::toVariant(channelChoices()); }
    int channelIndex() const { return m_state ? CronEditorRules::optionIndex(channelChoices(), fields().deliveryChannel) : -1; }
    bool hasUsableChannel() const { return m_state && !m_state->cron()->activeCronDeliveryChannels().isEmpty(); }
    QVariantList destinations() const { return CronEditorRules::toVariant(destinationChoices()); }

    // Each writes its field through the state object's setter, so that the field's own rules run.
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
    void stateChanged();
    void changed();

protected:
    using StateSignal = void (InstallerViewModel::*)();
    // A setter of the state object's own fields, or one that writes through a controller it owns.
    using StateSetter = std::function<void(InstallerViewModel &, const QString &)>;

    // An editor's fields of the state object, read when shown.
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
        StateSetter agentID;
        StateSetter kind;
        StateSetter value;
        StateSetter timeZoneID;
        StateSetter deliveryMode;
        StateSetter deliveryChannel;
        StateSetter deliveryTo;
    };

    ScheduleFormModel(Setters setters, std::initializer_list<StateSignal> changes, QObject *parent)
        : QObject(parent)
        , m_setters(setters)
        , m_changes(changes)
    {
    }

    virtual Fields fields() const = 0;
    // Further connections an editor makes to a newly followed state object (those to the controller
    // that holds its fields, when they are not the state object's own).
    virtual void followed(InstallerViewModel *) {}

    StateObjectLink m_state{this};

private:
    void write(const StateSetter &setter, const QString &value)
    {
        setter(*m_state.get(), value);
    }
    QList<CronEditorRules::Option> agentChoices() const;
    QList<CronEditorRules::Option> zoneChoices() const;
    QList<CronEditorRules::Option> channelChoices() const;
    QList<CronEditorRules::Pill> presetChoices() const;
    QList<CronEditorRules::Pill> destinationChoices() const;

    Setters m_setters;
    QList<StateSignal> m_changes;
};
