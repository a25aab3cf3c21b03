#pragma once

#include "models/OAuthUsageSnapshot.h"
#include "modelchoice/ModelsController.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the sign-in plan's usage pill in the chat headers shows: whether it is there at all, its
// label, its status colour and its help text; pressing it asks OpenClaw again.
class OAuthUsagePillModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ModelsController *state READ state WRITE setState NOTIFY stateChanged)
    // A usage report read in place of the state object's snapshot (the galleries show fixed ones);
    // empty follows the state object.
    Q_PROPERTY(QString report READ report WRITE setReport NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool noWindows READ noWindows NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(Tone tone READ tone NOTIFY changed)
    Q_PROPERTY(QString help READ help NOTIFY changed)

public:
    // The status colour: muted without a window, red beyond 89 % used, orange beyond 74 %, else
    // the accent.
    enum class Tone { Muted, Red, Orange, Accent };
    Q_ENUM(Tone)

    struct Look
    {
        QString label;
        Tone tone = Tone::Muted;
        QString help;
        bool noWindows = true;

        friend bool operator==(const Look &, const Look &) = default;
    };
    static Look look(const std::optional<OAuthUsageSnapshot> &snapshot, bool loading, const QDateTime &now);

    explicit OAuthUsagePillModel(QObject *parent = nullptr);

    ModelsController *state() const { return m_state.get(); }
    void setState(ModelsController *state);
    QString report() const { return m_report; }
    void setReport(const QString &report);

    bool shown() const;
    bool loading() const;
    bool noWindows() const { return current().noWindows; }
    QString label() const { return current().label; }
    Tone tone() const { return current().tone; }
    QString help() const { return current().help; }

    // The pill is pressed: a query starts unless one runs.
    Q_INVOKABLE void refresh();

signals:
    void stateChanged();
    void changed();

private:
    Look current() const;

    FollowedObject<ModelsController> m_state{this};
    QString m_report;
};
