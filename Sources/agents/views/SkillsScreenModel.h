#pragma once

#include "agents/SkillScreenRules.h"
#include "agents/SkillsController.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

// What the Skills screen shows of the skills controller beyond its lists, and what its controls start:
// the counts over the whole installed list, the panels' titles and empty texts, the rows' badges.
class SkillsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(SkillsController *state READ state WRITE setState NOTIFY stateChanged)

    Q_PROPERTY(int installedCount READ installedCount NOTIFY countsChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY countsChanged)
    Q_PROPERTY(int needsSetupCount READ needsSetupCount NOTIFY countsChanged)
    Q_PROPERTY(int clawHubCount READ clawHubCount NOTIFY countsChanged)

    Q_PROPERTY(QStringList filters READ filters CONSTANT)
    Q_PROPERTY(int filterIndex READ filterIndex NOTIFY changed)
    Q_PROPERTY(QString installedTitle READ installedTitle NOTIFY changed)
    Q_PROPERTY(QString installedEmptyText READ installedEmptyText NOTIFY changed)
    Q_PROPERTY(QString clawHubEmptyText READ clawHubEmptyText NOTIFY changed)
    Q_PROPERTY(bool searchEnabled READ searchEnabled NOTIFY changed)

public:
    explicit SkillsScreenModel(QObject *parent = nullptr);

    SkillsController *state() const { return m_state.get(); }
    void setState(SkillsController *state);

    int installedCount() const { return m_counts.installed; }
    int activeCount() const { return m_counts.active; }
    int needsSetupCount() const { return m_counts.needsSetup; }
    int clawHubCount() const { return m_counts.clawHubResults; }

    static QStringList filters();
    int filterIndex() const;
    QString installedTitle() const;
    QString installedEmptyText() const;
    QString clawHubEmptyText() const;
    bool searchEnabled() const;

    // A row's three badges, each {label, icon, tint}.
    Q_INVOKABLE QVariantList badges(bool clawHubOrigin, bool active, bool disabled, bool eligible, bool installPanel) const;

    // The user picks a readiness filter.
    Q_INVOKABLE void chooseFilter(int index);
    // Return in the search field searches whatever it holds; the button only a text with more
    // than blanks.
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void searchPressed();
    // The screen becomes current: an empty installed list loads.
    Q_INVOKABLE void shown();

signals:
    void stateChanged();
    void changed();
    void countsChanged();

private:
    void updateCounts();

    FollowedObject<SkillsController> m_state{this};
    SkillScreenRules::Counts m_counts;
};
