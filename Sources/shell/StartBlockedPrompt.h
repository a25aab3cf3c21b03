#pragma once

#include "shell/SingleInstance.h"

#include <QtCore/QString>

// What a start that cannot open its window says, and whether the user may start anyway.
struct StartBlockedText
{
    QString heading;
    QString message;
    bool canStartAnyway = false;

    static StartBlockedText forClaim(SingleInstance::Claim claim, const QString &holderMachine, const QDateTime &renewedAt);
};

// Shows the text in a window of its own and waits for the user's answer (the application's event
// loop runs meanwhile). True when the user chose to start anyway.
bool askToStartAnyway(const StartBlockedText &text);
