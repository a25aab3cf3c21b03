#pragma once

#include "core/OpenClawAction.h"
#include "support/FakeToolFolder.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A fake `openclaw` first on PATH and an empty OpenClaw configuration (whose chat agent is the
// implicit "main"), on a controller's world or on the whole application's (`Base`). The action
// limits are put back afterwards.
template <typename Base>
class FakeOpenClawFixture : public Base
{
protected:
    FakeOpenClawFixture()
    {
        tools.putFirstOnPath();
        this->home.write(QStringLiteral(".openclaw/openclaw.json"), "{}\n");
    }
    ~FakeOpenClawFixture() override { OpenClawAction::limits() = savedLimits; }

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

    FakeToolFolder tools;
    OpenClawAction::Limits savedLimits = OpenClawAction::limits();
};
