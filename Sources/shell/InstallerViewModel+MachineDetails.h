// MachineDetails: filled by its feature; included in the class body of InstallerViewModel.
