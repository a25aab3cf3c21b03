// Navigation, included in the class body of InstallerViewModel.
QUILLMERE_FIELD(Screen, screen, setScreen, nullptr) = Screen::Onboarding; // the constructor and the start-up choose the first one
QUILLMERE_FIELD(bool, showHomebrewPrompt, setShowHomebrewPrompt, nullptr) = false;

public:
    // Records that the first-run guide has been seen, so that start-up opens Home from now on, and
    // shows `next`.
    Q_INVOKABLE void completeOnboarding(InstallerViewModel::Screen next);
    // The Help screen's "Setup guide": the first-run guide at once, and again at the next start
    // until it is completed.
    Q_INVOKABLE void reopenOnboarding();
    // Posted by screens that send the user elsewhere; the main view answers them (Home, Models).
    Q_SIGNAL void returnToHome();
    Q_SIGNAL void openModelsCenter();

private:
