#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

// The profile's `.env` as a channel save uses it: the tool's own variables for a channel's
// credentials, which `channels add --use-env` reads and the gateway reads again whenever it starts.
// Written through the configuration writer (under the configuration lock, replaced atomically,
// mode 0600), so a secret never has to appear in an argument list. When the tool then does not
// take them, they are put back as they were.
class ChannelEnvironmentFile
{
public:
    explicit ChannelEnvironmentFile(QString path) : m_path(std::move(path)) {}

    // A one-line value in the form the tool's .env reader gives back exactly: that reader ends an
    // unquoted value at a `#` and strips quotes, undoes no escape but `\n` and `\r` inside double
    // quotes, and knows three quote characters. None for a value no form holds (a line break, or
    // all three quote characters with `\n` among them).
    static std::optional<QString> quoted(const QString &value);

    // Assigns each (variable, value), one line each and quoted as above, every other line kept.
    // None when written; otherwise the reason nothing was changed.
    std::optional<QString> assign(const QList<std::pair<QString, QString>> &variables);

    // Gives the assigned variables their earlier lines again (none where there was none); lines
    // of other variables, also ones written meanwhile, stay.
    void restore();

private:
    QString m_path;
    QStringList m_variables;
    QStringList m_previousLines; // the assigned variables' lines before the assignment
    bool m_assigned = false;
};
