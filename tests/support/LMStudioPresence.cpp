/*
 * Stages one LM Studio location per object. The constructor first blanks the application's
 * location, then sets up the chosen place; the destructor body clears the home folder and the
 * application override, and the member m_onPath restores PATH when it is destroyed afterwards.
 */
#include "support/LMStudioPresence.h"

#include "platform/FixedLocations.h"

#include <QtCore/QDir>

namespace {

using platform::FixedLocations;
using platform::Location;

// Bold escape codes surround the version, so a reader has to get past them to find 0.0.47.
const FakeReply lmsVersion{.output = "   __   __  ___  ______          ___        _______   ____\n"
                                     "  / /  /  |/  / / __/ /___ _____/ (_)__    / ___/ /  /  _/\n"
                                     "\n"
                                     "lms - LM Studio CLI - \x1b[1mv0.0.47\x1b[0m\n"
                                     "GitHub: https://github.com/lmstudio-ai/lms\n"};

void answerVersion(FakeTool &lms)
{
    // Matches the single argument "version"; with a further word the call falls to the failing
    // reply below.
    lms.reply(FakeWhen{.arguments = {QStringLiteral("version")}, .exactly = true}, lmsVersion);
    lms.reply({.errors = "not faked\n", .exitCode = 1});
}

} // namespace

PlacedLMStudio::PlacedLMStudio(LMStudioPlace place)
{
    FixedLocations::setOverride(Location::LMStudioApplication, QString());
    FixedLocations::clearOverride(Location::LMStudioCommand);
    switch (place) {
    case LMStudioPlace::Application: {
        const QString application = m_applications.filePath(QStringLiteral("LM Studio.app"));
        QDir().mkpath(application);
        FixedLocations::setOverride(Location::LMStudioApplication, application);
        break;
    }
    case LMStudioPlace::CommandOnPath:
        m_onPath.emplace(QStringLiteral("lms-bin"));
        m_onPath->putFirstOnPath();
        answerVersion(m_onPath->tool(QStringLiteral("lms")));
        break;
    case LMStudioPlace::CommandInHome:
        // Kept so that the destructor removes this same folder even if HOME has changed since.
        m_homeFolder = QDir::homePath() + QStringLiteral("/.lmstudio/bin");
        answerVersion(m_inHome.emplace(m_homeFolder, QStringLiteral("lms")));
        break;
    case LMStudioPlace::Nowhere:
        break;
    }
}

PlacedLMStudio::~PlacedLMStudio()
{
    m_inHome.reset();
    // QDir takes an empty path as the current directory, so the other rows must not reach this
    // removal.
    if (!m_homeFolder.isEmpty())
        QDir(m_homeFolder).removeRecursively();
    FixedLocations::clearOverride(Location::LMStudioApplication);
}
