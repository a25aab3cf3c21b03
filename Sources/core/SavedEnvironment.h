#pragma once

#include "platform/Environment.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// What an earlier installation left in the selected OpenClaw profile's ".env" and ".env.local" for
// the setup forms: the gateway token, the WhatsApp number and the five provider keys. Read only.
struct SavedEnvironment
{
    // The profile cannot be selected unambiguously: why, in the user's words. No file was read.
    std::optional<QString> refusal;
    // ".env" then ".env.local", each that exists, reads as UTF-8 and gives at least one pair.
    QList<QMap<QString, QString>> files;

    // Reads both files. Blocks on file input; never throws.
    static SavedEnvironment read(const QString &home, const platform::Environment &environment);

    // OPENROUTER_API_KEY, OPENAI_API_KEY, ANTHROPIC_API_KEY, GEMINI_API_KEY, XAI_API_KEY: the
    // provider order of the key fields.
    static const QStringList &providerKeyNames();
    // The key fields after the files: every file naming a key replaces the field, an empty value
    // too, so the last file wins.
    QStringList mergedProviderKeys(QStringList keys) const;
    // The position of the first key field that is not empty; none when all are.
    static std::optional<qsizetype> firstProviderWithKey(const QStringList &keys);
};
