#pragma once

// The application's whole window (Main.qml) without its start-up sequence, over a view harness in
// a temporary home: what the checks of the running window share.
#include "developer/DeveloperProject.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{QStringLiteral("runsStartup"), false}})));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        state = &harness.state();
    }

    // Leaves the first-run guide for the dashboard, as its own button does.
    void skipToDashboard()
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(viewtest::findShownItem(window->contentItem(), QStringLiteral("skipToDashboard")),
                                              "clicked"));
    }

    // The state's one developer project, "Site" in the temporary home.
    DeveloperProject setSiteProject(const QString &id)
    {
        DeveloperProject project;
        project.id = id;
        project.name = QStringLiteral("Site");
        project.path = home.filePath(QStringLiteral("Site"));
        state->developer()->setDeveloperProjects({project});
        return project;
    }

    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    std::unique_ptr<QQuickWindow> window;
    InstallerViewModel *state = nullptr;
};
