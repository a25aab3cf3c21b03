// Task board, included in the class body of InstallerViewModel. The board is stored by the members
// that change it, under the profile it was restored from.
QUILLMERE_FIELD(QList<KanbanColumn>, kanbanColumns, setKanbanColumns, nullptr) = KanbanColumn::defaults();
// The kanbanNew fields hold the form for a new card and the kanbanEditor fields further down hold
// the card editor, so a draft in one is not overwritten by typing in the other.
QUILLMERE_FIELD(QString, kanbanNewTitle, setKanbanNewTitle, nullptr);
QUILLMERE_FIELD(QString, kanbanNewDetail, setKanbanNewDetail, nullptr);
QUILLMERE_FIELD(QString, kanbanNewPriority, setKanbanNewPriority, nullptr) = QStringLiteral("Normal");
QUILLMERE_FIELD(QString, kanbanNewAgentID, setKanbanNewAgentID, nullptr) = QStringLiteral("main");
QUILLMERE_FIELD(QString, kanbanNewSchedule, setKanbanNewSchedule, nullptr) = QStringLiteral("1d");
// This form keeps "last" in the channel itself, whereas the editor keeps it in its delivery mode
// beside a separate channel. The two cannot be copied across field by field.
QUILLMERE_FIELD(QString, kanbanNewDeliveryChannel, setKanbanNewDeliveryChannel, nullptr) = QStringLiteral("last");
QUILLMERE_FIELD(bool, showKanbanTaskEditor, setShowKanbanTaskEditor, nullptr) = false;
QUILLMERE_FIELD(QString, kanbanEditingCardID, setKanbanEditingCardID, nullptr);
QUILLMERE_FIELD(QString, kanbanEditingColumnID, setKanbanEditingColumnID, nullptr) = QStringLiteral("backlog");
QUILLMERE_FIELD(QString, kanbanEditorTitle, setKanbanEditorTitle, nullptr);
QUILLMERE_FIELD(QString, kanbanEditorDetail, setKanbanEditorDetail, nullptr);
QUILLMERE_FIELD(QString, kanbanEditorPriority, setKanbanEditorPriority, nullptr) = QStringLiteral("Normal");
QUILLMERE_FIELD(QString, kanbanEditorAgentID, setKanbanEditorAgentID, nullptr) = QStringLiteral("main");
QUILLMERE_FIELD(bool, kanbanEditorCronEnabled, setKanbanEditorCronEnabled, nullptr) = true;
// Kind and value belong together: "every" with "1d" is the start value, matching the plain "1d" of
// the new card form. Change one default and the other has to fit it.
QUILLMERE_FIELD(QString, kanbanEditorScheduleKind, setKanbanEditorScheduleKind, nullptr) = QStringLiteral("every");
QUILLMERE_FIELD(QString, kanbanEditorScheduleValue, setKanbanEditorScheduleValue, nullptr) = QStringLiteral("1d");
// The initialiser reads m_cronCreateAtDate, and members are initialised in the order they are
// declared, so that member must be declared earlier in the class body than this field.
QUILLMERE_FIELD(QDateTime, kanbanEditorAtDate, setKanbanEditorAtDate, &InstallerViewModel::applyKanbanAtDate)
    = m_cronCreateAtDate; // one moment of construction for both editors
// Names the same member function as the date above, since a clock time is a moment only together
// with its zone: 9:00 in Berlin is 3:00 in New York. The system's zone is read once, at
// construction.
QUILLMERE_FIELD(QString, kanbanEditorTimeZoneID, setKanbanEditorTimeZoneID, &InstallerViewModel::applyKanbanAtDate)
    = QString::fromUtf8(QTimeZone::systemTimeZoneId());
QUILLMERE_FIELD(QString, kanbanEditorDeliveryMode, setKanbanEditorDeliveryMode, nullptr) = QStringLiteral("last");
QUILLMERE_FIELD(QString, kanbanEditorDeliveryChannel, setKanbanEditorDeliveryChannel, nullptr) = QStringLiteral("telegram");
QUILLMERE_FIELD(QString, kanbanEditorDeliveryAccount, setKanbanEditorDeliveryAccount, nullptr);
QUILLMERE_FIELD(QString, kanbanEditorDeliveryTo, setKanbanEditorDeliveryTo, nullptr);
QUILLMERE_FIELD(QString, kanbanEditorError, setKanbanEditorError, nullptr);
// Sets, since several cards can be under way at once; adding an ID twice changes nothing, and one
// removal clears it.
QUILLMERE_FIELD(QSet<QString>, kanbanRunningCardIDs, setKanbanRunningCardIDs, nullptr);
QUILLMERE_FIELD(QSet<QString>, kanbanSchedulingCardIDs, setKanbanSchedulingCardIDs, nullptr);
QUILLMERE_FIELD(QString, kanbanStatus, setKanbanStatus, nullptr) = QStringLiteral("Ready");
QUILLMERE_FIELD(QString, kanbanSearchQuery, setKanbanSearchQuery, nullptr);
QUILLMERE_FIELD(QString, kanbanListFilter, setKanbanListFilter, nullptr) = QStringLiteral("All");
QUILLMERE_FIELD(bool, kanbanHideCompleted, setKanbanHideCompleted, nullptr) = false;

public:
    // A plain member without a setter, so changing it announces nothing to the screens.
    bool kanbanAutomationSyncEnabled = true;

private:
    void applyKanbanAtDate();
    void restoreKanbanBoard();
    // Where the board on screen is stored: the profile it was restored from; none: nowhere.
    std::optional<KanbanStorageIdentity> m_kanbanStorageIdentity;
