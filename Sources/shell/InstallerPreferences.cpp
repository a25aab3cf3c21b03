#include "shell/InstallerPreferences.h"

#include "developer/DeveloperProjectStore.h"
#include "home/HomeController.h"

const platform::PreferenceKey<QString> InstallerPreferences::chatResponseMode{"quillmere.chat.responseMode.v1", {}};
const platform::PreferenceKey<QString> InstallerPreferences::chatSelectedModel{"quillmere.chat.selectedModel.v1", {}};
const platform::PreferenceKey<bool> InstallerPreferences::chatMemoryEnabled{"quillmere.chat.memoryEnabled.v1", true};
const platform::PreferenceKey<bool> InstallerPreferences::chatMemoryPanelVisible{"quillmere.chat.memoryPanelVisible.v1",
                                                                                  true};
const platform::PreferenceKey<bool> InstallerPreferences::chatCleanView{"quillmere.chat.cleanView.v1", false};
const platform::PreferenceKey<QStringList> InstallerPreferences::chatHiddenToolIDs{"quillmere.chat.hiddenToolIDs.v1",
                                                                                    {}};
const platform::PreferenceKey<bool> InstallerPreferences::onboardingCompleted{"quillmere.onboardingCompleted", false};

const QStringList &InstallerPreferences::restoredKeys()
{
    static const QStringList keys{
        QLatin1String(chatResponseMode.name),
        QLatin1String(chatSelectedModel.name),
        QLatin1String(chatMemoryEnabled.name),
        QLatin1String(chatMemoryPanelVisible.name),
        QLatin1String(chatCleanView.name),
        QLatin1String(chatHiddenToolIDs.name),
        QLatin1String(DeveloperProjectStore::projectNameKey.name),
        QLatin1String(DeveloperProjectStore::freshContextKey.name),
        QLatin1String(DeveloperProjectStore::projectsPanelVisibleKey.name),
        QLatin1String(HomeController::usageWindowKey.name),
    };
    return keys;
}
