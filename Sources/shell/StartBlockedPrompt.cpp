#include "shell/StartBlockedPrompt.h"

#include <QtCore/QLocale>
#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include <cstdio>

StartBlockedText StartBlockedText::forClaim(SingleInstance::Claim claim, const QString &holderMachine, const QDateTime &renewedAt)
{
    StartBlockedText text;
    if (claim == SingleInstance::Claim::HeldElsewhere) {
        const QString machine = holderMachine.isEmpty() ? QStringLiteral("another computer") : QStringLiteral("“%1”").arg(holderMachine);
        text.heading = QStringLiteral("Quillmere is open on another computer");
        text.message = QStringLiteral("Quillmere on %1 is using the records in this home folder").arg(machine);
        if (renewedAt.isValid())
            text.message += QStringLiteral(" (last seen %1)").arg(QLocale().toString(renewedAt, QLocale::ShortFormat));
        text.message += QStringLiteral(". Quit it there first: two copies would overwrite what the other saves. "
                                       "If it is no longer open, start anyway.");
        text.canStartAnyway = true;
    } else {
        text.heading = QStringLiteral("Quillmere is already running");
        text.message = QStringLiteral("Another Quillmere on this computer is using the records in this home folder "
                                      "but did not answer. Quit it (or end it in a process monitor), then start Quillmere again.");
    }
    return text;
}

bool askToStartAnyway(const StartBlockedText &text)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("heading"), text.heading},
                                 {QStringLiteral("message"), text.message},
                                 {QStringLiteral("canStartAnyway"), text.canStartAnyway}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/StartBlockedWindow.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) {
        // No window could be made: the reason goes where a terminal shows it.
        std::fprintf(stderr, "%s\n%s\n", qPrintable(text.heading), qPrintable(text.message));
        return false;
    }
    if (qEnvironmentVariableIsSet("QUILLMERE_BENCH_MARKS")) {
        std::printf("start-blocked\n");
        std::fflush(stdout);
    }
    QGuiApplication::exec();
    return window->property("startAnyway").toBool();
}
