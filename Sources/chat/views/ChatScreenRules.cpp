/*
 * Maps plain values of the chat screen to icon names, colour roles, texts and widths, keeping
 * nothing between calls. A message role is first reduced to a kind by bubbleKind(), on which the
 * label, the icon and the model chip rest. The send button rests on readyToSend(), and
 * sendButtonLook() repacks its result for QML. Status and role are compared exactly, so letter
 * case counts.
 */
#include "chat/views/ChatScreenRules.h"

#include <QtCore/QLocale>
#include <QtCore/QVariantMap>

#include <algorithm>

ChatScreenRules::StatusLook ChatScreenRules::statusLook(const QString &status)
{
    if (status == QLatin1String("Ready"))
        return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("green")};
    return {QStringLiteral("circle.fill"), QStringLiteral("accent")};
}

QString ChatScreenRules::bubbleKind(const QString &role)
{
    if (role == QLatin1String("user") || role == QLatin1String("error"))
        return role;
    return QStringLiteral("reply");
}

QString ChatScreenRules::bubbleLabel(const QString &role)
{
    // After this step an unknown or empty role is "reply" and takes the last branch below.
    const QString kind = bubbleKind(role);
    return kind == QLatin1String("user") ? QStringLiteral("You")
         : kind == QLatin1String("error") ? QStringLiteral("Error")
                                          : QStringLiteral("OpenClaw");
}

QString ChatScreenRules::bubbleIcon(const QString &role)
{
    const QString kind = bubbleKind(role);
    return kind == QLatin1String("user") ? QStringLiteral("person.fill")
         : kind == QLatin1String("error") ? QStringLiteral("exclamationmark.triangle.fill")
                                          : QStringLiteral("sparkles");
}

bool ChatScreenRules::showsModelChip(const QString &role, const QString &modelName)
{
    // A model name of only spaces counts as no name.
    return bubbleKind(role) != QLatin1String("user") && !modelName.trimmed().isEmpty();
}

QString ChatScreenRules::characterCount(qint64 count)
{
    // The fixed English locale groups digits with commas whatever the user's own locale: 1234
    // gives "1,234 characters", 1 gives "1 character", and 0 takes the plural.
    return QLocale(QLocale::English).toString(count) + (count == 1 ? QStringLiteral(" character") : QStringLiteral(" characters"));
}

QString ChatScreenRules::cutMessageNote(qint64 shown, qint64 whole)
{
    // Only the second number carries the unit: 10000 and 52000 give "Showing the first 10,000 of
    // 52,000 characters."
    return QStringLiteral("Showing the first %1 of %2.").arg(QLocale(QLocale::English).toString(shown), characterCount(whole));
}

QString ChatScreenRules::deleteProjectMessage(const QString &title)
{
    // The title is joined in rather than passed through arg(), so a "%1" inside it stays as typed.
    return QStringLiteral("This removes \"") + title
         + QStringLiteral("\", its project brief, and its project memory. Discussions are kept and moved to No project.");
}

QString ChatScreenRules::unfiledHeading(int projectCount)
{
    return projectCount > 0 ? QStringLiteral("No project") : QStringLiteral("Chats");
}

bool ChatScreenRules::readyToSend(bool sending, const QString &input, const QString &imagePath)
{
    return !sending && (!input.isEmpty() || !imagePath.isEmpty());
}

ChatScreenRules::SendButton ChatScreenRules::sendButton(bool sending, const QString &input, const QString &imagePath)
{
    // Sending is tested first: while a turn runs the button stays enabled as a stop button, even
    // with an empty composer.
    if (sending)
        return {QStringLiteral("stop.fill"), true, QStringLiteral("Stop generation"), QStringLiteral("red"),
                QStringLiteral("white")};
    const bool ready = readyToSend(sending, input, imagePath);
    return {QStringLiteral("arrow.up"), ready, QStringLiteral("Send message"),
            ready ? QStringLiteral("text") : QStringLiteral("lineSoft"),
            ready ? QStringLiteral("card") : QStringLiteral("muted")};
}

QVariantMap ChatScreenRules::sendButtonLook(bool sending, const QString &input, const QString &imagePath)
{
    const SendButton look = sendButton(sending, input, imagePath);
    return {{QStringLiteral("icon"), look.icon},
            {QStringLiteral("enabled"), look.enabled},
            {QStringLiteral("tooltip"), look.tooltip},
            {QStringLiteral("fillRole"), look.fillRole},
            {QStringLiteral("symbolRole"), look.symbolRole}};
}

QString ChatScreenRules::contextBarColorRole(double usedTokens, double maxTokens)
{
    // A maximum below 1 counts as no limit, which also keeps zero out of the division.
    if (maxTokens < 1)
        return QStringLiteral("accent");
    const double ratio = usedTokens / maxTokens;
    // The 0.85 and 0.65 bounds are strict. With a maximum of 1000, 850 used is still orange and
    // 851 red; 650 is still accent and 651 orange.
    if (ratio >= 1 || ratio > 0.85)
        return QStringLiteral("red");
    if (ratio > 0.65)
        return QStringLiteral("orange");
    return QStringLiteral("accent");
}

double ChatScreenRules::contextBarFillWidth(double usedTokens, double maxTokens, double gaugeWidth)
{
    // A bar is never narrower than its 6-point stub, so an empty or unlimited chat still shows one.
    constexpr double stub = 6;
    if (maxTokens < 1)
        return stub;
    // In a gauge 200 wide, 500 of 1000 fills 100, 10 of 1000 gives 2 and is raised to the stub of
    // 6, and 1200 of 1000 stops at 200.
    const double ratio = usedTokens / maxTokens;
    return std::max(stub, ratio >= 1 ? gaugeWidth : gaugeWidth * ratio);
}
