#pragma once

#include "install/UninstallSelectionItem.h"
#include "platform/Environment.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <chrono>
#include <optional>

class InstallerEngine;

// The six groups the uninstall centre can remove, always in this order, with the fixed shell
// commands that remove each. The system folders in the commands come from the fixed-places table,
// so that tests can point them into a temporary folder; without an override they are the macOS
// places.
namespace UninstallCatalogue {

enum Row { LMStudio, LocalModels, OpenClaw, Node, Homebrew, Configs, RowCount };

struct Entry
{
    UninstallSelectionItem item;
    QString logTitle;   // the name the run's log lines use
    QStringList commands; // shell text for the login shell, run in order
    QStringList paths;  // files found on this computer that the commands remove, for the confirmation
};

// The six items, in order, without their commands: what the screen lists. Reads no folder.
QList<UninstallSelectionItem> items();

// Built afresh, so that the fixed places are read at the moment of the run. `lmStudioFiles` are
// the LM Studio files a survey found (see below); the catalogue itself looks in no folder.
QList<Entry> entries(const QStringList &lmStudioFiles);

// What is installed now, by row, from the files on the search path. `lmStudioFound`:
// LM Studio's files were found already, so it is not looked for again.
using Inventory = std::array<bool, RowCount>;
Inventory inventory(const InstallerEngine &engine, bool lmStudioFound = false);

// Whether ~/.openclaw holds anything but the empty project folders Quillmere makes for the
// developer workspace (workspace/projects): those alone are not the tool's.
bool openClawFolderInUse(const QString &home);

// One look at the computer for the uninstall centre, taken on a worker: what is installed, and
// the files that make up LM Studio's application where it has no fixed place (its AppImages and
// the user's desktop entries that start it; none on macOS).
struct Survey
{
    Inventory installed{};
    QStringList lmStudioFiles;
};
Survey survey(const InstallerEngine &engine);

// The line the log ends with: the success line without warnings, else the count.
QString finishedLine(int warnings);

// The confirmation: the informative text, and the title of the final button and of the
// primary button for `count` items.
QString confirmationText(const QList<UninstallSelectionItem> &items);
// The same, with every file found that an entry removes listed under its line.
QString confirmationText(const QList<Entry> &entries);
QString uninstallButtonTitle(qsizetype count);
// Only this exact text enables the final button: case-sensitive, nothing trimmed.
inline QString confirmationWord() { return QStringLiteral("UNINSTALL"); }
inline bool confirmationAccepted(const QString &typed) { return typed == confirmationWord(); }

// The gateway service commands that item 3 starts with; where Quillmere itself supervises the
// gateway they are answered by its supervisor rather than the tool.
QString gatewayStopCommand();
QString gatewayUninstallCommand();
// The command of item 3 that removes the gateway's state; it runs only once the gateway is gone.
QString openClawStateRemovalCommand();
// How long a gateway whose service was just removed may take to end before its state is kept.
std::chrono::milliseconds gatewayShutdownWait();
// Tests only: another wait from now on (none: the default again).
void setGatewayShutdownWait(std::optional<std::chrono::milliseconds> wait);

// The selected OpenClaw state folder (OPENCLAW_STATE_DIR, a profile's ~/.openclaw-<profile>) when
// it exists and is none of the folders the fixed commands remove; none otherwise. It is reported,
// never removed: a variable may name any folder.
std::optional<QString> stateLeftBehind(const QString &home, const platform::Environment &environment);

} // namespace UninstallCatalogue
