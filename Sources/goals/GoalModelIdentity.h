#pragma once

#include <QtCore/QString>

// Whether two written forms of a model id name the same model ("lmstudio/Org/Model_Name@q4" and
// "org/model-name"). Pure.
class GoalModelIdentity
{
public:
    GoalModelIdentity() = delete;

    // Lower case, trimmed, without "lmstudio/", without an "@" variant suffix, "_" as "-".
    static QString normalized(const QString &id);
    // Both non-empty and equal, or one is the other behind a vendor folder ("qwen/qwen3-8b" and
    // "qwen3-8b"). A bare suffix is not enough: "codegemma-3-4b" is not "gemma-3-4b".
    static bool matches(const QString &a, const QString &b);
};
