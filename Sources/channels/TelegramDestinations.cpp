/*
 * Collects the Telegram chats that a state folder knows and turns them into delivery destinations.
 * Two sources are read in turn, the received-messages log and then the list of approved users, and
 * both go through one helper that keeps a single entry per id. The Cron functions take such a
 * list, drop repeated ids again and sort by label for display. The remaining functions turn raw
 * JSON values and timestamps into the ids, labels and short relative times shown to the user.
 */
#include "channels/TelegramDestinations.h"

#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QCollator>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// This path and the next begin with a slash because they are appended directly to the state
// directory.
const QString receivedMessagesLog = QStringLiteral("/agents/main/sessions/sessions.json.telegram-messages.json");
const QString approvedUsersFile = QStringLiteral("/credentials/telegram-default-allowFrom.json");
// 4 MiB, or 4194304 bytes. It bounds only the approvals file; the log is read line by line
// instead.
constexpr qint64 approvedUsersReadLimit = 4 * 1024 * 1024;

// Callers pass single UTF-16 units. That is enough, as each break listed here fits in one unit and
// no surrogate half equals any of them.
bool isLineBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The log only grows, so it is read line by line, never whole. Lines end at any kind of break;
// the multi-byte ones (U+0085, U+2028, U+2029) are found after decoding.
template <typename Visit>
void forEachLine(const QString &path, Visit &&visit)
{
    QFile file(path);
    // Only a regular file: a FIFO in its place would block the reader.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    QByteArray raw;
    while (!file.atEnd()) {
        // readLine() stops after a "\n" byte, which never occurs inside a multi-byte UTF-8
        // sequence, so no character is cut in two before decoding.
        raw = file.readLine();
        const QString text = QString::fromUtf8(raw);
        qsizetype start = 0;
        // Runs one step past the last character, so that the end of the text closes the final
        // piece; the size test comes first to keep at(i) in range. For "a\r\n" the piece "a" is
        // visited at i = 1, and the empty piece between the two breaks is skipped.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || isLineBreak(text.at(i).unicode())) {
                // The view points into text, which lives for one line only, so the visitor must
                // copy what it wants to keep.
                if (i > start)
                    visit(QStringView(text).mid(start, i - start));
                start = i + 1;
            }
        }
    }
}

// Keeps a member that is missing or not text (nullopt) apart from one that holds an empty string.
std::optional<QString> memberString(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Chat 42 gets the id "telegram:42" and the bare destination "42". Both sources build their
// entries here, so the same chat gets the same id and is recognised as a duplicate.
CronDeliveryDestination telegramDestination(const QString &chatID, const QString &label,
                                            const std::optional<QString> &detail)
{
    return {QStringLiteral("telegram:") + chatID, QStringLiteral("telegram"), chatID, label, detail};
}

} // namespace

// An empty detail counts as none, which avoids a separator with nothing after it.
QString CronDeliveryDestination::displayLabel() const
{
    return detail && !detail->isEmpty() ? label + QStringLiteral(" \u00B7 ") + *detail : label;
}

namespace TelegramDestinations {

QList<CronDeliveryDestination> knownTelegramDestinations()
{
    QString state;
    try {
        state = OpenClawRuntimeInstallation::selectedState(platform::Paths::home(), platform::currentEnvironment());
    } catch (const MaintenanceError &) {
        return {};
    }
    return knownTelegramDestinations(state);
}

QList<CronDeliveryDestination> knownTelegramDestinations(const QString &stateDirectory)
{
    QList<CronDeliveryDestination> found;
    // Maps an id to its index in found. Entries are replaced in place and never removed, so a
    // stored index stays right while the list grows.
    QHash<QString, qsizetype> positions;
    // For an id already present, replace decides whether the new entry takes over the old one's
    // place or is dropped.
    const auto put = [&](const CronDeliveryDestination &destination, bool replace) {
        if (auto at = positions.constFind(destination.id); at != positions.cend()) {
            if (replace)
                found[*at] = destination;
            return;
        }
        positions.insert(destination.id, found.size());
        found << destination;
    };

    forEachLine(stateDirectory + receivedMessagesLog, [&](QStringView line) {
        // A line that does not parse gives a null document, whose object() is empty. Damaged lines
        // therefore drop out at the isObject() check below and reading goes on.
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
        const QJsonValue chatValue = document.object()
                                         .value(QLatin1String("node")).toObject()
                                         .value(QLatin1String("sourceMessage")).toObject()
                                         .value(QLatin1String("chat"));
        if (!chatValue.isObject())
            return;
        const QJsonObject chat = chatValue.toObject();
        const std::optional<QString> chatID = telegramIDString(chat.value(QLatin1String("id")));
        if (!chatID)
            return;
        QStringList parts;
        if (auto username = memberString(chat, QLatin1String("username")))
            parts << QLatin1Char('@') + *username;
        if (auto type = memberString(chat, QLatin1String("type")))
            parts << *type;
        // Username "ann" and type "private" give "@ann · private"; with neither there is no detail
        // at all.
        const std::optional<QString> detail =
            parts.isEmpty() ? std::nullopt : std::optional<QString>(parts.join(QStringLiteral(" \u00B7 ")));
        // The last line about a chat decides its label and detail, while the chat keeps the
        // position of its first line.
        put(telegramDestination(*chatID, telegramChatLabel(chat), detail), true);
    });

    const std::optional<QByteArray> approved =
        platform::FileSystem::readRegularFile(stateDirectory + approvedUsersFile, approvedUsersReadLimit);
    if (approved) {
        // Content of another shape ends as an empty array through object() and toArray(), so the
        // loop adds nothing.
        const QJsonValue allowFrom = QJsonDocument::fromJson(*approved).object().value(QLatin1String("allowFrom"));
        for (const QJsonValue &element : allowFrom.toArray()) {
            // Passing false keeps the fuller label of a chat already found in the log; approval
            // only adds ids not seen there.
            if (const std::optional<QString> chatID = telegramIDString(element))
                put(telegramDestination(*chatID, QStringLiteral("Telegram ") + *chatID, QStringLiteral("approved")), false);
        }
    }
    return found;
}

QList<CronDeliveryDestination> knownCronDeliveryDestinations()
{
    return knownCronDeliveryDestinations(knownTelegramDestinations());
}

QList<CronDeliveryDestination> knownCronDeliveryDestinations(const QList<CronDeliveryDestination> &found)
{
    QList<CronDeliveryDestination> unique;
    QHash<QString, qsizetype> positions;
    for (const CronDeliveryDestination &destination : found) {
        if (auto at = positions.constFind(destination.id); at != positions.cend()) {
            // The later entry takes over the earlier one's position, which matters only for the
            // order among equal labels.
            unique[*at] = destination;
        } else {
            positions.insert(destination.id, unique.size());
            unique << destination;
        }
    }
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Different chats can share a label, such as the fallback "Telegram chat". A stable sort
    // leaves those in the order in which their ids first appeared.
    std::stable_sort(unique.begin(), unique.end(), [&collator](const auto &a, const auto &b) {
        return collator.compare(a.label, b.label) < 0;
    });
    return unique;
}

std::optional<QString> telegramIDString(const QJsonValue &value)
{
    if (value.isString()) {
        const QString trimmed = value.toString().trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps JSON integers that fit in 64 bits exactly; others arrive as doubles.
    const QVariant variant = value.toVariant();
    // Taken before the double path, because a double holds each integer exactly only up to 2^53:
    // 9007199254740993 would come out ending in 992.
    if (variant.typeId() == QMetaType::LongLong)
        return QString::number(variant.toLongLong());
    // 2.5 is refused, since cutting off the fraction changes it. The range is tested before the
    // cast below because converting a double that does not fit in qint64 is undefined behaviour.
    const double number = value.toDouble();
    // 2^63 itself is out of range; -2^63 is in.
    if (!std::isfinite(number) || std::trunc(number) != number || number >= 9223372036854775808.0
        || number < -9223372036854775808.0)
        return std::nullopt;
    return QString::number(static_cast<qint64>(number));
}

// Tries the title, then first and last name, then the username. Blank parts are left out before
// joining, so "Ann" with a blank last name gives "Ann" without a trailing space.
QString telegramChatLabel(const QJsonObject &chat)
{
    if (auto title = memberString(chat, QLatin1String("title")); title && !title->trimmed().isEmpty())
        return title->trimmed();
    QStringList names;
    for (const char *key : {"first_name", "last_name"}) {
        const QString name = memberString(chat, QLatin1String(key)).value_or(QString()).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    if (!names.isEmpty())
        return names.join(QLatin1Char(' '));
    if (auto username = memberString(chat, QLatin1String("username")); username && !username->isEmpty())
        return QLatin1Char('@') + *username;
    return QStringLiteral("Telegram chat");
}

std::optional<QString> relativeMillis(std::optional<double> millisecondsSince1970)
{
    return relativeMillis(millisecondsSince1970, QDateTime::currentMSecsSinceEpoch());
}

std::optional<QString> relativeMillis(std::optional<double> millisecondsSince1970, qint64 nowMilliseconds)
{
    // The comparison is written as a negation so that NaN, which compares false with everything,
    // is refused too.
    if (!millisecondsSince1970 || !(*millisecondsSince1970 > 0))
        return std::nullopt;
    // Negative for the past. A time 300000 ms before now gives -300 seconds; 60 is the first unit
    // that fits, and 300 / 60 gives "5 min. ago".
    const double seconds = (*millisecondsSince1970 - static_cast<double>(nowMilliseconds)) / 1000.0;
    const double magnitude = std::fabs(seconds);
    // The largest unit with a whole amount, as the platform's short relative formatter words it.
    struct Unit
    {
        double seconds;
        const char *name;
    };
    // Must stay in descending order, because the first unit that fits wins. A month counts as 30
    // days and a year as 365.
    static constexpr Unit units[] = {{31536000, "yr."}, {2592000, "mo."}, {604800, "wk."},
                                     {86400, "day"}, {3600, "hr."}, {60, "min."}, {1, "sec."}};
    for (const Unit &unit : units) {
        // The one-second unit accepts any magnitude, so the loop always returns by then. An exact
        // match with now is not negative and reads "in 0 sec.".
        if (magnitude >= unit.seconds || unit.seconds == 1) {
            const qint64 amount = static_cast<qint64>(std::floor(magnitude / unit.seconds));
            QString name = QString::fromLatin1(unit.name);
            // The other names are abbreviations that serve for one and for many; only "day" needs
            // a plural.
            if (name == QLatin1String("day") && amount != 1)
                name = QStringLiteral("days");
            const QString phrase = QString::number(amount) + QLatin1Char(' ') + name;
            return seconds < 0 ? phrase + QStringLiteral(" ago") : QStringLiteral("in ") + phrase;
        }
    }
    return std::nullopt;
}

} // namespace TelegramDestinations
