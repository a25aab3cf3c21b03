#include "shell/InstallerViewModel.h"

#include "developer/DeveloperProjectStore.h"

#include <algorithm>

// Stored preferences: construction applies them through the setters, and each setter's observer
// writes the value back. A key counts as present when it holds a value of any type; a value of the
// wrong type or an unknown raw value leaves the field as it is.

namespace {

platform::Preferences &installerPreferences()
{
    return platform::Preferences::standard();
}

template <typename T>
std::optional<QVariant> storedInstallerValue(const platform::PreferenceKey<T> &key)
{
    const QVariant value = installerPreferences().value(QString::fromLatin1(key.name));
    if (!value.isValid())
        return std::nullopt;
    return value;
}

// A truth value as the settings domain gives it back: a boolean, or its text form from a file.
std::optional<bool> storedInstallerBool(const platform::PreferenceKey<bool> &key)
{
    const auto value = storedInstallerValue(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    const QString text = value->toString();
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    return std::nullopt;
}

std::optional<QString> storedInstallerText(const platform::PreferenceKey<QString> &key)
{
    const auto value = storedInstallerValue(key);
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

// A list of texts. The settings file of Linux and Windows gives a one-text list back as that text
// (and the macOS domain never holds a lone text where we wrote a list), so a text is a list of one.
std::optional<QStringList> storedInstallerTextList(const platform::PreferenceKey<QStringList> &key)
{
    const auto value = storedInstallerValue(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::QStringList)
        return value->toStringList();
    if (value->typeId() == QMetaType::QString)
        return QStringList{value->toString()};
    if (value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList entries = value->toList();
    if (!std::all_of(entries.cbegin(), entries.cend(),
                     [](const QVariant &entry) { return entry.typeId() == QMetaType::QString; }))
        return std::nullopt;
    return value->toStringList();
}

} // namespace

void InstallerViewModel::applyStoredPreferences()
{
    // The chat model is read before the mode is applied: the mode's preparation chooses a chat
    // model of its own and stores it, which would otherwise replace the user's before it is read.
    const auto model = storedInstallerText(ModelsController::chatSelectedModelKey);
    if (const auto raw = storedInstallerText(ModelsController::chatResponseModeKey))
        if (const auto mode = fromRawValue<ChatResponseMode>(*raw))
            m_models->setSelectedChatResponseMode(*mode);
    if (model && !model->trimmed().isEmpty())
        m_models->setSelectedChatModel(*model);
    if (const auto enabled = storedInstallerBool(ChatController::memoryEnabledKey))
        m_chat->setChatMemoryEnabled(*enabled);
    if (const auto visible = storedInstallerBool(ChatController::memoryPanelVisibleKey))
        m_chat->setChatMemoryPanelVisible(*visible);
    if (const auto clean = storedInstallerBool(ChatController::cleanViewKey))
        m_chat->setChatCleanViewEnabled(*clean);
    if (const auto ids = storedInstallerTextList(ChatController::hiddenToolIDsKey))
        m_chat->setHiddenChatToolIDs(QSet<QString>(ids->cbegin(), ids->cend()));
    if (const auto name = storedInstallerText(DeveloperProjectStore::projectNameKey); name && !name->trimmed().isEmpty())
        m_developer->setDeveloperProjectName(*name);
    if (const auto fresh = storedInstallerBool(DeveloperProjectStore::freshContextKey))
        m_developer->setDeveloperFreshContextEnabled(*fresh);
    if (const auto visible = storedInstallerBool(DeveloperProjectStore::projectsPanelVisibleKey))
        m_developer->setDeveloperProjectsPanelVisible(*visible);
    if (const auto raw = storedInstallerText(HomeController::usageWindowKey))
        if (const auto window = fromRawValue<UsageWindow>(*raw))
            m_home->setSelectedHomeUsageWindow(*window);
}
