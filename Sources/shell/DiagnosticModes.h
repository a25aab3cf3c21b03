#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <optional>

// The switches that make a run of the program a short command-line job instead of the window:
// the self-update hand-over, the signature check, the update-output classification and the
// recovery-resource check. They run before any application object exists, so they need no
// display and read no preference.
class DiagnosticModes
{
public:
    // The exit code when an argument after the program path is one of the switches (the first
    // switch in the fixed order decides); none when the window should open. Writes to standard
    // output and standard error.
    static std::optional<int> run(int &argc, char **argv);

    // The signature diagnostic's line and exit code: 0 for the line on standard output, 1 for the
    // line on standard error.
    static std::pair<QByteArray, int> checkSelfUpdateSignature(const QStringList &arguments);
    // The update-output diagnostic's JSON line and exit code, for the whole argument list.
    static std::pair<QByteArray, int> checkUpdateOutput(const QStringList &arguments);
    // The recovery-resource diagnostic's JSON line and exit code.
    static std::pair<QByteArray, int> checkRecoveryResources();

    // Compact JSON with sorted keys and every "/" written "\/", then a newline.
    static QByteArray jsonLine(const class QJsonObject &object);
};
