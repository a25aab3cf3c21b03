// The shared log and the run flag, included in the class body of InstallerViewModel. append() is
// the only writer of `logs`; it also picks the download file and percentage out of each line.
QUILLMERE_FIELD(QString, logs, setLogs, nullptr);
QUILLMERE_FIELD(double, downloadProgress, setDownloadProgress, nullptr) = 0; // 0 to 1
QUILLMERE_FIELD(QString, currentDownloadFile, setCurrentDownloadFile, nullptr);
QUILLMERE_FIELD(bool, isRunning, setIsRunning, nullptr) = false;

public:
    Q_INVOKABLE void append(const QString &line);
    // The version probes' generation: a probe answers only while it is still the latest.
    int versionRefreshGeneration = 0;

private:
