#pragma once

#include <QtCore/QString>

#include <optional>

namespace platform {

// The system whose tools a feature may expect beyond the ones both systems share. Homebrew and its
// scripts exist only on macOS here: where Linux has no such thing, callers report that plainly
// instead of starting anything. Tests set the macOS branch to run it against fakes on Linux.
enum class HostSystem { MacOS, Linux };

HostSystem hostSystem();
inline bool hostIsMacOS() { return hostSystem() == HostSystem::MacOS; }

// How a text names the machine it runs on: "this Mac" on macOS, "this computer" elsewhere, where
// "Mac" would be false.
QString thisMachine(HostSystem system = hostSystem());
// The machine as a noun in a label: "Mac" on macOS, "computer" elsewhere.
QString machineNoun(HostSystem system = hostSystem());
// The system's own process monitor, for a note that compares with it: "Activity Monitor" on macOS,
// "a system monitor" elsewhere.
QString systemMonitorName(HostSystem system = hostSystem());
// What opens for a command the user completes by hand, as a sentence names it: "Terminal" on
// macOS; elsewhere there is no application of that name, and a window of the desktop's terminal
// emulator opens: "a terminal window".
QString terminalWindowName(HostSystem system = hostSystem());
// What shows a folder the program opens, as a sentence names it: "Finder" on macOS, "the file
// manager" elsewhere.
QString fileManagerName(HostSystem system = hostSystem());

// Tests only: answer `system` until cleared (none: the build's own system again).
void setHostSystemOverride(std::optional<HostSystem> system);

} // namespace platform
