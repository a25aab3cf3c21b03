#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Whether any process holds files open below a directory, read from lsof's field output. Checked
// before OpenClaw's data files are archived or the npm cache is deleted. The reading is strict:
// anything not fully understood is a failed inspection, never a free directory, so that nobody
// deletes or moves data on a doubtful answer.
class OpenClawStateInspection
{
public:
    enum class Kind {
        Busy,   // some process holds files below the directory (owners(), at least one)
        Failed, // the inspection cannot be trusted (message())
        Clear,  // nothing holds files below the directory
    };

    // One open file below the directory and the process that holds it.
    struct Owner
    {
        qint64 pid = 0;
        QString command;
        QString descriptor; // a number, or "cwd", "rtd", "txt" …
        QString type;       // "REG", "DIR" …
        QString path;

        friend bool operator==(const Owner &, const Owner &) = default;
    };

    static OpenClawStateInspection busy(QList<Owner> owners);
    static OpenClawStateInspection failed(QString message);
    static OpenClawStateInspection clear();

    Kind kind() const { return m_kind; }
    bool isBusy() const { return m_kind == Kind::Busy; }
    bool isFailed() const { return m_kind == Kind::Failed; }
    bool isClear() const { return m_kind == Kind::Clear; }
    const QList<Owner> &owners() const { return m_owners; } // empty unless busy
    const QString &message() const { return m_message; }    // empty unless failed

    // The command line that lists the files open below `directory` in lsof's field form, with
    // errors merged into the output, for `parse`. With a limit, lsof runs behind the alarm wrapper:
    // a check that outlives it ends with the signal's status, which `parse` reads as a failure.
    static QString command(const QString &directory, std::optional<int> limitSeconds = std::nullopt);

    // The verdict on lsof's exit code and combined output. Pure.
    static OpenClawStateInspection parse(int code, const QString &output);

    friend bool operator==(const OpenClawStateInspection &, const OpenClawStateInspection &) = default;

private:
    OpenClawStateInspection(Kind kind, QList<Owner> owners, QString message);

    Kind m_kind = Kind::Clear;
    QList<Owner> m_owners;
    QString m_message;
};
