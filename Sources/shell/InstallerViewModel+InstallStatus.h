// Install step statuses, included in the class body of InstallerViewModel: each one of the step
// states "PENDING", "OK", "SKIP", "FAIL".
QUILLMERE_FIELD(QString, statusHomebrew, setStatusHomebrew, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, statusLMStudio, setStatusLMStudio, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, statusNode, setStatusNode, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, statusOpenClaw, setStatusOpenClaw, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, statusOpenClawCheck, setStatusOpenClawCheck, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, statusModel, setStatusModel, nullptr) = QStringLiteral("PENDING");
// The user's own Node, installed on request where Homebrew is not available: whether it is being
// installed, and what the install last said (empty before the first one).
QUILLMERE_FIELD(bool, nodeInstallRunning, setNodeInstallRunning, nullptr) = false;
QUILLMERE_FIELD(QString, nodeInstallMessage, setNodeInstallMessage, nullptr);
// The gateway configuration and service as the last guided run left them.
QUILLMERE_FIELD(QString, statusConfig, setStatusConfig, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, statusService, setStatusService, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, ocStepNode, setOcStepNode, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, ocStepCli, setOcStepCli, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, ocStepRepair, setOcStepRepair, nullptr) = QStringLiteral("PENDING");
QUILLMERE_FIELD(QString, ocStepVerify, setOcStepVerify, nullptr) = QStringLiteral("PENDING");
// What the last "Open LM Studio" press came to where LM Studio is started from where it is found
// (Linux): opened, or why not. Empty on macOS, which opens it by name and reports nothing.
QUILLMERE_FIELD(QString, lmStudioOpenMessage, setLmStudioOpenMessage, nullptr);
// The guided setup's step under way while it runs, for the screen the user is on: "Step 2 of 5:
// Installing Node", and the share of its steps already done (0 when none runs).
QUILLMERE_FIELD(QString, guidedSetupStep, setGuidedSetupStep, nullptr);
QUILLMERE_FIELD(double, guidedSetupStepShare, setGuidedSetupStepShare, nullptr) = 0;
// Why the last "OPEN OPENCLAW DASHBOARD" press opened nothing ("Could not open dashboard", …); empty
// when the page opened or while it is being opened.
QUILLMERE_FIELD(QString, dashboardOpenMessage, setDashboardOpenMessage, nullptr);
