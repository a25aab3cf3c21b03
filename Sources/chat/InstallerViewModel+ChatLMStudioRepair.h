// Repairing LM Studio's runtime from the chat, then setting the chat's local model up again and
// switching the chat to it. Shares the local setup's flags, status, log and run id, so only one of
// the two runs at a time. Included in the class body of InstallerViewModel.
public:
    Q_INVOKABLE void repairLMStudioRuntimeFromChat();
    // The engine calls the repair makes; tests put fixed outcomes here. None: a fresh engine per run.
    std::shared_ptr<LMStudioRepairActions> lmStudioRepairActions;

private:
    void startLMStudioRepair();
