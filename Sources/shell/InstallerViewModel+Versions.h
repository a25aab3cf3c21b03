// Versions and updates, included in the class body of InstallerViewModel.
QUILLMERE_FIELD(QString, openclawInstalledVersion, setOpenclawInstalledVersion, nullptr) = QStringLiteral("Checking...");
// The initializer after the macro is what the field holds until its setter runs, so this text can
// be "Checking..." and must not be parsed as a version number before then.
QUILLMERE_FIELD(QString, openclawLatestVersion, setOpenclawLatestVersion, nullptr) = QStringLiteral("Checking...");
QUILLMERE_FIELD(QString, openclawUpdateStatus, setOpenclawUpdateStatus, nullptr) = QStringLiteral("Checking...");
QUILLMERE_FIELD(QString, brewVersion, setBrewVersion, nullptr) = QStringLiteral("Checking...");
QUILLMERE_FIELD(QString, nodeVersion, setNodeVersion, nullptr) = QStringLiteral("Checking...");
QUILLMERE_FIELD(QString, lmStudioVersion, setLmStudioVersion, nullptr) = QStringLiteral("Checking...");
QUILLMERE_FIELD(QString, installerCurrentVersion, setInstallerCurrentVersion, nullptr); // from the bundle
QUILLMERE_FIELD(QString, installerBuildNumber, setInstallerBuildNumber, nullptr);       // from the bundle
QUILLMERE_FIELD(QString, installerLatestVersion, setInstallerLatestVersion, nullptr) = QStringLiteral("Checking...");
// Starts empty, unlike the version text above it, so a reader has to take an empty build as not
// yet known.
QUILLMERE_FIELD(QString, installerLatestBuild, setInstallerLatestBuild, nullptr);
QUILLMERE_FIELD(QString, installerUpdateStatus, setInstallerUpdateStatus, nullptr) = QStringLiteral("Checking...");
QUILLMERE_FIELD(QString, installerDownloadURL, setInstallerDownloadURL, nullptr);
// A SHA-256 digest matches one exact file, so it has to change together with installerDownloadURL.
QUILLMERE_FIELD(QString, installerExpectedSHA256, setInstallerExpectedSHA256, nullptr);
QUILLMERE_FIELD(QString, quillmereBuildLabel, setQuillmereBuildLabel, nullptr) = QStringLiteral("build unknown");
// False is also the starting value: until a check has set it, it does not mean that an update is
// waiting.
QUILLMERE_FIELD(bool, brewUpToDate, setBrewUpToDate, nullptr) = false;
QUILLMERE_FIELD(bool, nodeUpToDate, setNodeUpToDate, nullptr) = false;
QUILLMERE_FIELD(bool, lmStudioUpToDate, setLmStudioUpToDate, nullptr) = false;
