// Hardware and local-model advice, included in the class body of InstallerViewModel.
QUILLMERE_FIELD(QString, chip, setChip, nullptr);
QUILLMERE_FIELD(QString, ram, setRam, nullptr);
QUILLMERE_FIELD(QString, recommendation, setRecommendation, nullptr);
// Until the hardware probe answers, the machine this application is made for.
QUILLMERE_FIELD(HardwareProfile, detectedHardwareProfile, setDetectedHardwareProfile, nullptr)
    = HardwareProfile{QStringLiteral("Apple Silicon"), 16, true};
QUILLMERE_FIELD(QString, selectedModel, setSelectedModel, nullptr);
