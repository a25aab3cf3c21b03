#include "shell/DiagnosticModes.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickControls2/QQuickStyle>

Q_IMPORT_QML_PLUGIN(Quillmere_ShellPlugin)

int main(int argc, char *argv[])
{
    if (const std::optional<int> code = DiagnosticModes::run(argc, argv)) return *code;
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("quillmere.app"));
    QGuiApplication::setApplicationName(QStringLiteral("Quillmere"));
    // Our own components draw every control; the Basic style is the neutral base on all systems.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
    return QGuiApplication::exec();
}
