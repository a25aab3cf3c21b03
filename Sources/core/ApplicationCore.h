#pragma once

#include "core/PublishedField.h"
#include "engine/InstallerEngine.h"
#include "recovery/RecoveryService.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

// What every feature of the application may use and none of them owns: the long-lived services and
// the shared log. It knows no feature. It lives on the main thread, owned by the application state
// object, from the window's first build to the end of the process.
class ApplicationCore : public QObject
{
    Q_OBJECT

    // The shared log and the run flag. append() is the only writer of `logs`; it also picks the
    // download file and percentage out of each line.
    QUILLMERE_FIELD(QString, logs, setLogs, nullptr);
    QUILLMERE_FIELD(double, downloadProgress, setDownloadProgress, nullptr) = 0; // 0 to 1
    QUILLMERE_FIELD(QString, currentDownloadFile, setCurrentDownloadFile, nullptr);
    QUILLMERE_FIELD(bool, isRunning, setIsRunning, nullptr) = false;

public:
    // The services. Shared, so that work on a worker keeps the one it uses alive.
    const std::shared_ptr<InstallerEngine> engine;
    const std::shared_ptr<RecoveryService> recoveryService;

    ApplicationCore(std::shared_ptr<RecoveryService> recovery, QObject *parent = nullptr);

    Q_INVOKABLE void append(const QString &line);
};
