// Setup credentials, included in the class body of InstallerViewModel. Filled at start-up from the
// profile's environment files and OpenClaw's configuration.
QUILLMERE_FIELD(bool, openRouterKeyVerified, setOpenRouterKeyVerified, nullptr) = false;
QUILLMERE_FIELD(bool, cloudProviderAuthConfigured, setCloudProviderAuthConfigured, nullptr) = false;
QUILLMERE_FIELD(bool, hasExistingOpenClawSetup, setHasExistingOpenClawSetup, nullptr) = false;
QUILLMERE_FIELD(QString, gatewayToken, setGatewayToken, nullptr);
QUILLMERE_FIELD(bool, userGeneratedToken, setUserGeneratedToken, nullptr) = false;
QUILLMERE_FIELD(QString, openRouterApiKey, setOpenRouterApiKey, nullptr);
QUILLMERE_FIELD(QString, openAIApiKey, setOpenAIApiKey, nullptr);
QUILLMERE_FIELD(QString, anthropicApiKey, setAnthropicApiKey, nullptr);
QUILLMERE_FIELD(QString, geminiApiKey, setGeminiApiKey, nullptr);
QUILLMERE_FIELD(QString, xAIApiKey, setXAIApiKey, nullptr);
QUILLMERE_FIELD(bool, enableWhatsApp, setEnableWhatsApp, nullptr) = false;
QUILLMERE_FIELD(QString, whatsappNumber, setWhatsappNumber, nullptr);
