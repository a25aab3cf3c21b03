#pragma once

#include <QtCore/qglobal.h>

class QObject;

// The objects under `root`, itself included: its object tree and, for an item, its items' tree
// (the rows a Repeater makes are children of their parent item only), each counted once. What a
// screen costs to build grows with it: the launch benchmark prints it for the first screen, and a
// view check holds that screen to a budget.
qsizetype objectCount(const QObject *root);
