// The install mode, included in the class body of InstallerViewModel. The model screens' status
// lives in the model choice's controller, Home's health and usage fields in Home's.
QUILLMERE_FIELD(InstallMode, mode, setMode, nullptr) = InstallMode::OpenClawOnly;
