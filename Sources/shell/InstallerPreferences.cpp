/*
 * Defines the onboarding flag and gathers the names of the restored preferences from the
 * controllers that declare their keys, so a key renamed there is followed here.
 */
#include "shell/InstallerPreferences.h"

#include "chat/ChatController.h"
#include "developer/DeveloperProjectStore.h"
#include "home/HomeController.h"
#include "modelchoice/ModelsController.h"

// With nothing stored this reads false, and applyFirstScreen() then picks Onboarding unless the
// launch arguments lead to Updates.
const platform::PreferenceKey<bool> InstallerPreferences::onboardingCompleted{"quillmere.onboardingCompleted", false};

const QStringList &InstallerPreferences::restoredKeys()
{
    // Built once, on the first call, and shared by reference afterwards.
    static const QStringList keys{
        QLatin1String(ModelsController::chatResponseModeKey.name),
        QLatin1String(ModelsController::chatSelectedModelKey.name),
        QLatin1String(ChatController::memoryEnabledKey.name),
        QLatin1String(ChatController::memoryPanelVisibleKey.name),
        QLatin1String(ChatController::cleanViewKey.name),
        QLatin1String(ChatController::hiddenToolIDsKey.name),
        QLatin1String(DeveloperProjectStore::projectNameKey.name),
        QLatin1String(DeveloperProjectStore::freshContextKey.name),
        QLatin1String(DeveloperProjectStore::projectsPanelVisibleKey.name),
        QLatin1String(HomeController::usageWindowKey.name),
    };
    return keys;
}
