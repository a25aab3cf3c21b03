/*
 * Collects the pairs of the profile's two environment files and lays the provider keys over the
 * setup form's fields. read() keeps one map per file, in reading order, and mergedProviderKeys()
 * relies on that order for precedence.
 */
#include "core/SavedEnvironment.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "core/ViewModelUtilities.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

SavedEnvironment SavedEnvironment::read(const QString &home, const platform::Environment &environment)
{
    SavedEnvironment saved;
    QString state;
    try {
        state = OpenClawRuntimeInstallation::selectedState(home, environment);
    } catch (const MaintenanceError &error) {
        // Returns with files still empty, so a refusal never comes with pairs.
        saved.refusal = error.message();
        return saved;
    }
    for (const QLatin1String name : {QLatin1String("/.env"), QLatin1String("/.env.local")}) {
        QFile file(state + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(file.readAll());
        // One malformed byte drops the whole file; the error state is known only after decoding.
        if (decoder.hasError())
            continue;
        const QMap<QString, QString> pairs = ViewModelUtilities::parseEnv(text);
        if (!pairs.isEmpty())
            saved.files.append(pairs);
    }
    return saved;
}

const QStringList &SavedEnvironment::providerKeyNames()
{
    static const QStringList names{QStringLiteral("OPENROUTER_API_KEY"), QStringLiteral("OPENAI_API_KEY"),
                                   QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("GEMINI_API_KEY"),
                                   QStringLiteral("XAI_API_KEY")};
    return names;
}

QStringList SavedEnvironment::mergedProviderKeys(QStringList keys) const
{
    const QStringList &names = providerKeyNames();
    // Makes the list exactly as long as the names, padding with empty fields or cutting extras, so
    // keys[index] below is in range.
    keys.resize(names.size());
    // With OPENAI_API_KEY as "a" in the first file and "b" in the second, field 1 ends as "b"; an
    // unnamed key keeps its field.
    for (const QMap<QString, QString> &file : files)
        for (qsizetype index = 0; index < names.size(); ++index)
            if (const auto found = file.constFind(names.at(index)); found != file.cend())
                keys[index] = *found;
    return keys;
}

std::optional<qsizetype> SavedEnvironment::firstProviderWithKey(const QStringList &keys)
{
    for (qsizetype index = 0; index < keys.size(); ++index)
        if (!keys.at(index).isEmpty())
            return index;
    return std::nullopt;
}
