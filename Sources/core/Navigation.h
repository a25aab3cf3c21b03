#pragma once

#include <QtCore/QObject>

// Where the main view is. The views name the screens `Navigation.Home` and so on; a class that is
// never made, for QML names enumerations through an object type.
class Navigation : public QObject
{
    Q_OBJECT

public:
    Navigation() = delete;

    // The screens the main view switches between, in the order of the sidebar's code.
    enum class Screen {
        Onboarding, Home, Options, Install, Ready, Updates, ControlCenter, CommandCenter,
        UninstallCenter, ChannelSetup, Agents, CronJobs, Kanban, HealthCenter, UsageCenter, Chat,
        RoutedChat, Goals, Models, Skills, Developer
    };
    Q_ENUM(Screen)
};
