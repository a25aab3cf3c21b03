#pragma once

#include "core/OpenClawAction.h"
#include "shell/StateObjectFixture.h"
#include "support/FakeToolFolder.h"

#include <QtTest/QAbstractItemModelTester>

// A state object with a fake `openclaw` first on PATH and an empty OpenClaw configuration (whose
// chat agent is the implicit "main"). The action limits are put back afterwards.
class AgentsFixture : public StateObjectFixture
{
protected:
    AgentsFixture()
    {
        tools.putFirstOnPath();
        home.write(QStringLiteral(".openclaw/openclaw.json"), "{}\n");
    }
    ~AgentsFixture() override { OpenClawAction::limits() = savedLimits; }

    FakeTool &openclaw() { return tools.tool(QStringLiteral("openclaw")); }
    // The arguments of every call the fake received, in order.
    QList<QStringList> calls()
    {
        QList<QStringList> list;
        for (const FakeCall &call : openclaw().calls())
            list << call.arguments;
        return list;
    }
    static QStringList words(const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }

    std::unique_ptr<InstallerViewModel> makeWatchedState()
    {
        std::unique_ptr<InstallerViewModel> state = makeState();
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *>{
                 state->agents()->agentsModel(), state->skills()->installedSkillsModel(), state->skills()->clawHubSkillsModel(),
                 state->skills()->visibleInstalledSkillsModel()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        return state;
    }

    FakeToolFolder tools;
    OpenClawAction::Limits savedLimits = OpenClawAction::limits();
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};
