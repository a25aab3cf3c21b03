#pragma once

// Where LM Studio can be found on a machine, and nowhere: every place that says whether LM Studio is
// installed (the runtime snapshot, start-up, the health check, the updates screen, the uninstall
// inventory) must give the same answer for each of these rows.
#include "support/FakeToolFolder.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <optional>

enum class LMStudioPlace {
    Application,   // the application folder (through its fixed location; empty on the other rows, as on Linux)
    CommandOnPath, // LM Studio's `lms` on the search path the runners use
    CommandInHome, // LM Studio's `lms` in ~/.lmstudio/bin, off the search path
    Nowhere,
};

struct LMStudioPresenceRow
{
    const char *name;
    LMStudioPlace place;
    bool present;
    const char *version; // what the updates screen reads; "Installed" when the application has no readable version
};

inline constexpr LMStudioPresenceRow lmStudioPresenceRows[] = {
    {"application folder", LMStudioPlace::Application, true, "Installed"},
    {"lms on the search path", LMStudioPlace::CommandOnPath, true, "0.0.47"},
    {"lms in ~/.lmstudio/bin", LMStudioPlace::CommandInHome, true, "0.0.47"},
    {"nowhere", LMStudioPlace::Nowhere, false, "Not installed"},
};

// Puts LM Studio in one row's place below the current HOME for the life of the object, and takes it
// away after (the application's fixed location is then left without an override). Each `lms` is a fake that answers `version` as LM Studio's tool does (a banner, then
// its version line) and fails every other command.
class PlacedLMStudio
{
public:
    explicit PlacedLMStudio(LMStudioPlace place);
    ~PlacedLMStudio();
    PlacedLMStudio(const PlacedLMStudio &) = delete;
    PlacedLMStudio &operator=(const PlacedLMStudio &) = delete;

private:
    QTemporaryDir m_applications;
    std::optional<FakeToolFolder> m_onPath;
    std::optional<FakeTool> m_inHome;
    QString m_homeFolder; // ~/.lmstudio/bin when this object made it
};
