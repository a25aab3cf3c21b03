#pragma once

#include "shell/DataFolderMove.h"
#include "shell/SingleInstance.h"

#include <QtCore/QString>

// What a start that cannot open its window yet says, and whether the user may start anyway.
struct StartBlockedText
{
    QString heading;
    QString message;
    bool canStartAnyway = false;
    bool busy = false; // the start waits for work under way, which quitting stops

    static StartBlockedText forClaim(SingleInstance::Claim claim, const QString &holderMachine, const QDateTime &renewedAt);
    static StartBlockedText forDataFolderMove(const QString &from, const QString &to);
};

// Shows the text in a window of its own and waits for the user's answer (the application's event
// loop runs meanwhile). True when the user chose to start anyway.
bool askToStartAnyway(const StartBlockedText &text);

// Moves the earlier data folder (DataFolderMove::run) on a worker while the application's event
// loop runs. A move that takes more than a moment (a large folder copied to another file system)
// is said in that window, which a later start's request raises; quitting it stops the move
// between two files, to go on at the next start, and the outcome then says it stopped.
DataFolderMove::Outcome moveDataFolderInView(const QString &from, const QString &to, const QString &home,
                                             SingleInstance &instance);
