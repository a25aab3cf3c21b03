// Local-model catalog, included in the class body of InstallerViewModel. The downloaded candidates
// come with the catalog service.
QUILLMERE_FIELD(QString, localModelCatalogStatus, setLocalModelCatalogStatus, nullptr) = QStringLiteral("Built-in catalog");
QUILLMERE_FIELD(bool, localModelCatalogIsRefreshing, setLocalModelCatalogIsRefreshing, nullptr) = false;
