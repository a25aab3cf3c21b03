#pragma once

#include "platform/AppBundle.h"

#include <QtCore/QString>

// The files a runtime repair needs from the application's resource bundle, proven usable before
// anything is changed. Holds no state; callable from any thread.
class OpenClawRecoveryResources
{
public:
    // "exec-approvals-migration.mjs"
    static QString migrationScriptName();

    // The migration script of legacy execution approvals: a readable regular file of 1 byte to
    // 1 MiB of UTF-8 text that is not only blanks. In a packaged application it must lie inside its
    // Contents/Resources (links resolved); the returned path is the one through the bundle, links
    // kept. Outside one, the first candidate of the resource locator that exists is the script,
    // whatever it turns out to be. Throws the one MaintenanceError that stops a repair before any
    // backup or update.
    static QString migrationHelper(const platform::AppBundle::Location &bundle = platform::AppBundle::main());
};
