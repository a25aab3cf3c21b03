// The state object's enumerations, included in the class body of InstallerViewModel. Each one
// with a raw value has rawValue() and a parser that accepts exactly those texts.
public:
    // The screens the main view switches between (the core's navigation).
    using Screen = Navigation::Screen;

    // The model choice's enumerations (its controller's), by the names the root's members use.
    using InferenceMode = ModelsController::InferenceMode;
    using AIProvider = ModelsController::AIProvider;
    using OpenAIAuthMethod = ModelsController::OpenAIAuthMethod;
    using CloudAuthMode = ModelsController::CloudAuthMode;

    enum class InstallMode { LLMOnly, OpenClawOnly, UpdateOnly, FullInstall };
    Q_ENUM(InstallMode)

    // How the chat answers (the chat's).
    using ChatResponseMode = ChatController::ChatResponseMode;

    // The windows Home sums the token usage over (its controller's).
    using UsageWindow = HomeController::UsageWindow;

    // The backend kind of the agent setup's models ("Local", "Cloud", "OAuth"), with its records.
    using AgentModelMode = ::AgentModelMode;

    static QString rawValue(InferenceMode value) { return ModelsController::rawValue(value); }
    static QString rawValue(AIProvider value) { return ModelsController::rawValue(value); }
    static QString rawValue(OpenAIAuthMethod value) { return ModelsController::rawValue(value); }
    static QString rawValue(CloudAuthMode value) { return ModelsController::rawValue(value); }
    static QString rawValue(InstallMode value);         // "Install Local LLM only" … "Full Install"
    static QString rawValue(ChatResponseMode value);    // "Fast", "Deep", "Local", "Cloud"
    static QString rawValue(UsageWindow value);         // "Today", "3 days", "7 days", "30 days"

    // The case whose raw value is exactly `text` (letter case and blanks as written); none else.
    template <typename Enumeration>
    static std::optional<Enumeration> fromRawValue(const QString &text)
    {
        const QMetaEnum cases = QMetaEnum::fromType<Enumeration>();
        for (int index = 0; index < cases.keyCount(); ++index) {
            const auto value = static_cast<Enumeration>(cases.value(index));
            if (rawValue(value) == text)
                return value;
        }
        return std::nullopt;
    }

private:
