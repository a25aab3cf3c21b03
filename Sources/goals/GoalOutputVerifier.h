#pragma once

#include <QtCore/QString>

#include <optional>

struct GoalOutputContract;

// Whether an output contract's location is a local file or folder, and what is there.
struct GoalOutputVerification
{
    enum class Kind { notLocal, missing, empty, present };

    Kind kind = Kind::notLocal;
    std::optional<QString> path; // absent for notLocal

    // The fixed sentence for the result.
    QString detail() const;

    friend bool operator==(const GoalOutputVerification &, const GoalOutputVerification &) = default;
};

// Checks a goal's deliverable on the local disk: one status of the path (links followed) and, for
// a folder, one listing. Runs on the caller's thread; nothing fails (unreadable folders and
// attributes count as empty, unusable locations as not local).
class GoalOutputVerifier
{
public:
    GoalOutputVerifier() = delete;

    // The local path a location names: trimmed, unwrapped from backticks or double quotes (as often
    // as they wrap it), a file URL's path, or an absolute or tilde path with the tilde expanded.
    // None for anything else (a relative path, another scheme, a delivery description).
    static std::optional<QString> resolvedLocalPath(const QString &location);

    static GoalOutputVerification verify(const GoalOutputContract &contract);
};
