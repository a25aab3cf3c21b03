// The runtime snapshot, included in the class body of InstallerViewModel: the latest capture,
// whether one is running, and the resolver that makes them.
QUILLMERE_FIELD(RuntimeSnapshot, runtimeSnapshot, setRuntimeSnapshot, nullptr) = RuntimeSnapshot::checking();
QUILLMERE_FIELD(bool, runtimeSnapshotIsRefreshing, setRuntimeSnapshotIsRefreshing, nullptr) = false;

public:
    // One for the life of the state object. Shared, so that a capture still running on a worker
    // keeps it alive; a test may put a resolver of its own here before refreshing.
    std::shared_ptr<RuntimeSnapshotResolver> runtimeSnapshotResolver = std::make_shared<RuntimeSnapshotResolver>();

    // Captures on a worker and publishes the result; returns at once. A request made while a
    // capture runs is dropped, not queued.
    Q_INVOKABLE void refreshRuntimeSnapshot();
    // Publishes a capture and mirrors its gateway, model, health and authentication into the older
    // fields; ends the refresh.
    void applyRuntimeSnapshot(const RuntimeSnapshot &snapshot);
