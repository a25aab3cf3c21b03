#pragma once

#include "engine/InstallerEngine.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

// What a login shell answers for a simple command line whose program it would not find, worked out
// without starting the shell. A start asks OpenClaw, Node and npm a handful of questions; where the
// tool is not installed each shell would only say "command not found", and a shell costs a login's
// start-up files.
//
// Simple means: the program word (`openclaw`, `node` or `npm`, bare or single-quoted), optionally
// behind the alarm wrapper, then plain words (letters, digits, `._,:@%+/-`, `=` inside a word, and
// single-quoted text), then any of `2>&1`, `2>/dev/null` and `>/dev/null`, then `|| true`; or
// `command -v <program>`. Anything else (pipes, lists, expansions, other programs) is the shell's.
class AbsentProgramAnswer
{
public:
    // Whether the runners' login shell would find a program of this name.
    using Finds = std::function<bool(const QString &name)>;

    // The shell's answer to `command` run behind `prefix` (the prefix only counts its lines): none
    // when the command is not a simple one or its program is found. Status 127 (0 with `|| true`;
    // 1 for `command -v`); the shell's "zsh:<line>: command not found: <program>" where its
    // standard error reaches the output, nothing where it is thrown away or the alarm wrapper ran
    // the program (the wrapper's failed start says nothing).
    static std::optional<ShellResult> of(const QString &prefix, const QString &command, const Finds &finds);
};
