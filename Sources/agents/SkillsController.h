#pragma once

#include "agents/OpenClawSkill.h"
#include "agents/SkillListModel.h"
#include "core/PublishedField.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The Skills screen's state and actions: the chat agent's installed skills, the screen's filter,
// ClawHub search and install, test and repair. Skills load when the Skills or Home screen asks,
// never at start-up. It needs nothing of another feature: its commands name the chat agent that
// a fresh engine resolves.
class SkillsController : public QObject
{
    Q_OBJECT

    QUILLMERE_FIELD(QString, skillsSearchQuery, setSkillsSearchQuery, &SkillsController::refreshVisibleInstalledSkills);
    QUILLMERE_FIELD(QString, skillsStatus, setSkillsStatus, nullptr) = QStringLiteral("Not loaded");
    QUILLMERE_FIELD(QString, skillsLog, setSkillsLog, nullptr);
    QUILLMERE_FIELD(bool, skillsIsLoading, setSkillsIsLoading, nullptr) = false;
    QUILLMERE_FIELD(QString, installingSkillName, setInstallingSkillName, nullptr);
    QUILLMERE_FIELD(QString, skillsCatalogFilter, setSkillsCatalogFilter, &SkillsController::refreshVisibleInstalledSkills)
        = QStringLiteral("Installed");
    QUILLMERE_FIELD(QString, testingSkillName, setTestingSkillName, nullptr);

    // The lists as models for the views: installed skills in name order, ClawHub hits in the
    // registry's order, and the installed skills that the filter and the search text let through.
    Q_PROPERTY(SkillListModel *installedSkills READ installedSkillsModel CONSTANT)
    Q_PROPERTY(SkillListModel *clawHubSkills READ clawHubSkillsModel CONSTANT)
    Q_PROPERTY(SkillListModel *visibleInstalledSkills READ visibleInstalledSkillsModel CONSTANT)

public:
    const QList<OpenClawSkill> &installedSkills() const { return m_installedSkillsModel.skills(); }
    void setInstalledSkills(const QList<OpenClawSkill> &skills);
    const QList<OpenClawSkill> &clawHubSkills() const { return m_clawHubSkillsModel.skills(); }
    void setClawHubSkills(const QList<OpenClawSkill> &skills) { m_clawHubSkillsModel.setSkills(skills); }
    // Computed afresh from the installed skills, the filter and the search text.
    QList<OpenClawSkill> visibleInstalledSkills() const;
    SkillListModel *installedSkillsModel() { return &m_installedSkillsModel; }
    SkillListModel *clawHubSkillsModel() { return &m_clawHubSkillsModel; }
    SkillListModel *visibleInstalledSkillsModel() { return &m_visibleInstalledSkillsModel; }

    // Reloads the chat agent's installed skills; nothing while a refresh runs.
    Q_INVOKABLE void refreshSkills();
    // Searches ClawHub for the search text; a blank text only empties the hits.
    Q_INVOKABLE void searchClawHubSkills();
    // Installs a skill for the chat agent, one at a time, and reloads the list after success.
    void installSkill(const OpenClawSkill &skill);
    Q_INVOKABLE void installSkill(const QString &name);
    // A readable report of the skill's state in the skills log; runs nothing.
    void testSkill(const OpenClawSkill &skill);
    Q_INVOKABLE void testSkill(const QString &name);
    // A hint in the skills log, then a reload of the installed list.
    void repairSkill(const OpenClawSkill &skill);
    Q_INVOKABLE void repairSkill(const QString &name);

private:
    void refreshVisibleInstalledSkills();
    // The installed skill, else the ClawHub hit, of that name; a bare record with the name else.
    OpenClawSkill skillNamed(const QString &name) const;

    SkillListModel m_installedSkillsModel;
    SkillListModel m_clawHubSkillsModel;
    SkillListModel m_visibleInstalledSkillsModel;
    QStringList m_installedSkillSearchTexts;

public:
    explicit SkillsController(QObject *parent = nullptr);
};
