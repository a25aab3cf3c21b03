// Navigation, included in the class body of InstallerViewModel.
QUILLMERE_FIELD(Screen, screen, setScreen, nullptr) = Screen::Onboarding; // start-up always replaces it
QUILLMERE_FIELD(bool, showHomebrewPrompt, setShowHomebrewPrompt, nullptr) = false;
