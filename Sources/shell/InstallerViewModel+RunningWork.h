// Work in flight that the chat and LM Studio features set and clear around their runs,
// included in the class body of InstallerViewModel. Not published.
public:
    bool chatGatewayPrepared = false;
    std::shared_ptr<ChatProcessHandle> activeChatProcess;
    std::optional<QUuid> activeChatRequestID;
    bool chatStopRequested = false;
    std::optional<QUuid> localLMStudioSetupRequestID;

private:
