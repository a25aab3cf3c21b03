#pragma once

#include "automation/views/CronEditorRules.h"
#include "shell/InstallerViewModel.h"
#include "shell/StateObjectLink.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// What the job editor sheet shows of the state object's job form beyond the fields themselves: its
// texts by mode, the picker options with the current choice, the pills and the selected agent; and
// the choices that write a field from an option.
class CronJobEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(InstallerViewModel *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(QString scheduleHelp READ scheduleHelp NOTIFY changed)
    Q_PROPERTY(QString schedulePrompt READ schedulePrompt NOTIFY changed)
    Q_PROPERTY(bool isOneShot READ isOneShot NOTIFY changed)
    Q_PROPERTY(int scheduleKindIndex READ scheduleKindIndex NOTIFY changed)
    Q_PROPERTY(QVariantList agentOptions READ agentOptions NOTIFY changed)
    Q_PROPERTY(int agentIndex READ agentIndex NOTIFY changed)
    Q_PROPERTY(bool agentFound READ agentFound NOTIFY changed)
    Q_PROPERTY(QVariantList agentBadges READ agentBadges NOTIFY changed)
    Q_PROPERTY(QString agentModelLine READ agentModelLine NOTIFY changed)
    Q_PROPERTY(bool showsAgentsLoading READ showsAgentsLoading NOTIFY changed)
    Q_PROPERTY(QVariantList zoneOptions READ zoneOptions NOTIFY changed)
    Q_PROPERTY(int zoneIndex READ zoneIndex NOTIFY changed)
    Q_PROPERTY(QString runOnceCaption READ runOnceCaption NOTIFY changed)
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
    Q_PROPERTY(int deliveryModeIndex READ deliveryModeIndex NOTIFY changed)
    Q_PROPERTY(bool choosesChannel READ choosesChannel NOTIFY changed)
    Q_PROPERTY(QString deliverySummary READ deliverySummary NOTIFY changed)
    Q_PROPERTY(QVariantList channelOptions READ channelOptions NOTIFY changed)
    Q_PROPERTY(int channelIndex READ channelIndex NOTIFY changed)
    Q_PROPERTY(bool hasUsableChannel READ hasUsableChannel NOTIFY changed)
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY changed)

public:
    using QObject::QObject;

    InstallerViewModel *state() const { return m_state.get(); }
    void setState(InstallerViewModel *state);

    QString title() const { return texts().title; }
    QString subtitle() const { return texts().subtitle; }
    QString saveLabel() const { return texts().saveLabel; }
    QString scheduleHelp() const { return CronEditorRules::scheduleHelp(kind()); }
    QString schedulePrompt() const { return CronEditorRules::schedulePrompt(kind()); }
    bool isOneShot() const { return kind() == QLatin1String("at"); }
    int scheduleKindIndex() const { return CronEditorRules::scheduleKindIndex(kind()); }
    QVariantList agentOptions() const;
    int agentIndex() const;
    bool agentFound() const { return agent().found; }
    QVariantList agentBadges() const;
    QString agentModelLine() const { return agent().modelLine; }
    bool showsAgentsLoading() const { return agent().showsLoading; }
    QVariantList zoneOptions() const;
    int zoneIndex() const;
    QString runOnceCaption() const;
    QVariantList presets() const;
    int deliveryModeIndex() const;
    bool choosesChannel() const { return deliveryModeIndex() == 1; }
    QString deliverySummary() const { return m_state ? m_state->cronDeliverySummary() : QString(); }
    QVariantList channelOptions() const;
    int channelIndex() const;
    bool hasUsableChannel() const { return m_state && !m_state->activeCronDeliveryChannels().isEmpty(); }
    QVariantList destinations() const;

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
    // Closes the sheet, then resets the form; never waits for a running save.
    Q_INVOKABLE void cancel();

signals:
    void stateChanged();
    void changed();

private:
    QString kind() const { return m_state ? m_state->cronCreateScheduleKind() : QString(); }
    CronEditorRules::SheetTexts texts() const;
    CronEditorRules::SelectedAgent agent() const;
    QList<CronEditorRules::Option> agentChoices() const;
    QList<CronEditorRules::Option> channelChoices() const;
    QList<CronEditorRules::Option> zoneChoices() const;
    QList<CronEditorRules::Pill> presetChoices() const;
    QList<CronEditorRules::Pill> destinationChoices() const;

    StateObjectLink m_state{this};
};
