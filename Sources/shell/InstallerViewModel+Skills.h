// Skills, included in the class body of InstallerViewModel. The skill lists come with the skills
// feature and its records.
QUILLMERE_FIELD(QString, skillsSearchQuery, setSkillsSearchQuery, nullptr);
QUILLMERE_FIELD(QString, skillsStatus, setSkillsStatus, nullptr) = QStringLiteral("Not loaded");
QUILLMERE_FIELD(QString, skillsLog, setSkillsLog, nullptr);
QUILLMERE_FIELD(bool, skillsIsLoading, setSkillsIsLoading, nullptr) = false;
QUILLMERE_FIELD(QString, installingSkillName, setInstallingSkillName, nullptr);
QUILLMERE_FIELD(QString, skillsCatalogFilter, setSkillsCatalogFilter, nullptr) = QStringLiteral("Installed");
QUILLMERE_FIELD(QString, testingSkillName, setTestingSkillName, nullptr);
