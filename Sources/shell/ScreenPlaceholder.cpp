/*
 * Supplies the title and one-line summary shown in place of a screen. The only state is the
 * current screen: title and summary are looked up through text() at each read, so they cannot
 * disagree with it, and one signal announces all three properties.
 */
#include "shell/ScreenPlaceholder.h"

// The switch has no default label, which lets compilers that check enum switches warn when a new
// screen has no text here.
ScreenPlaceholder::Text ScreenPlaceholder::text(Screen screen)
{
    switch (screen) {
    case Screen::Onboarding:
        return {QStringLiteral("Welcome to Quillmere"), QStringLiteral("A short first-run guide to the four stages of a setup.")};
    case Screen::Home:
        return {QStringLiteral("Home"), QStringLiteral("The gateway's status, quick actions and recent usage.")};
    case Screen::Options:
        return {QStringLiteral("Install"), QStringLiteral("The install mode, the AI backend and its provider, before a setup runs.")};
    case Screen::Install:
        return {QStringLiteral("Installing"), QStringLiteral("The progress of each install step while a setup runs.")};
    case Screen::Ready:
        return {QStringLiteral("Ready"), QStringLiteral("What was installed and the first things to try.")};
    case Screen::Updates:
        return {QStringLiteral("Updates"), QStringLiteral("The installed and latest versions of OpenClaw and Quillmere, and their updates.")};
    case Screen::ControlCenter:
        return {QStringLiteral("Control Center"), QStringLiteral("The gateway service's controls and the runtime's state.")};
    // Shares its title with ControlCenter on purpose of display only: the two remain separate
    // screens, told apart here by their summaries.
    case Screen::CommandCenter:
        return {QStringLiteral("Control Center"), QStringLiteral("The advanced command centre: every OpenClaw command with its output.")};
    case Screen::UninstallCenter:
        return {QStringLiteral("Uninstall"), QStringLiteral("What is installed, and the choice of what to remove.")};
    case Screen::ChannelSetup:
        return {QStringLiteral("Channels"), QStringLiteral("The messaging channels the agent answers on, and their set-up.")};
    case Screen::Agents:
        return {QStringLiteral("Agents"), QStringLiteral("The agents, their models and their routes.")};
    case Screen::CronJobs:
        return {QStringLiteral("Cron Jobs"), QStringLiteral("The scheduled jobs, their runs and their editor.")};
    case Screen::Kanban:
        return {QStringLiteral("Quillmere Board"), QStringLiteral("The task board, its cards and their automations.")};
    case Screen::HealthCenter:
        return {QStringLiteral("Help"), QStringLiteral("Step-by-step help, answers and the health commands with Quick Repair.")};
    case Screen::UsageCenter:
        return {QStringLiteral("Usage"), QStringLiteral("Token use and its estimated cost per model.")};
    case Screen::Chat:
        return {QStringLiteral("OpenClaw Chat"), QStringLiteral("Conversations with the agent through the gateway.")};
    case Screen::RoutedChat:
        return {QStringLiteral("Routed Chat · BETA"), QStringLiteral("One conversation routed across several models.")};
    case Screen::Goals:
        return {QStringLiteral("Goals"), QStringLiteral("Goals, their plans and their runs.")};
    case Screen::Models:
        return {QStringLiteral("Models"), QStringLiteral("The models of each backend, and the choice of the one in use.")};
    case Screen::Skills:
        return {QStringLiteral("Skills"), QStringLiteral("The agent's skills, installed and available.")};
    case Screen::Developer:
        return {QStringLiteral("Developer"), QStringLiteral("A workspace for building projects with the agent, with a live preview.")};
    }
    // Reached by a value that matches no case, such as a number cast in setScreen(). Both strings
    // are then empty, and the caller gets no error.
    return {};
}

ScreenPlaceholder::ScreenPlaceholder(QObject *parent)
    : QObject(parent)
{
}

// Takes a plain int because that is the property's type in QML. The number is cast without a range
// check, so an unknown one is stored and shows an empty title and summary.
void ScreenPlaceholder::setScreen(int screen)
{
    // Setting the current value again sends no signal. The model starts on Home, so choosing Home
    // first changes nothing and bindings are not evaluated again.
    if (screen == int(m_screen))
        return;
    // Stored before the signal, because listeners read title and summary back at once and those
    // are worked out from this member.
    m_screen = Screen(screen);
    emit screenChanged();
}
