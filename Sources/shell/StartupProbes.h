#pragma once

#include "platform/Environment.h"

#include <QtCore/QString>

class InstallerEngine;
class QThreadPool;

// The blocking reads of the start-up sequence that are not the engine's own. Each runs on a
// worker; none throws.
class StartupProbes
{
public:
    StartupProbes() = delete;

    // The start-up probes' workers. A pool of their own: the probes start together, and a busy
    // shared pool (a snapshot capture, a download) must not queue them behind its work.
    static QThreadPool &pool();

    // The source checkout the build label is read from: QUILLMERE_REPO_DIR when the environment
    // has it (even empty), else ~/Quillmere.
    static QString checkoutFolder(const QString &home, const platform::Environment &environment);
    // The folder reaches git as one word, whatever quotes or blanks it holds.
    static QString buildLabelCommand(const QString &folder);
    // What git describes the checkout as (its tag, or an abbreviated commit id, "-dirty" when
    // changed); "build unknown" when it tells nothing.
    static QString buildLabel(const InstallerEngine &engine, const QString &home,
                              const platform::Environment &environment);
};
