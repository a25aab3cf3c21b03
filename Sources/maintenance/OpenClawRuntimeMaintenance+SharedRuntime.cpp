// Whether other gateway services run the selected runtime's npm package, and whether repairing only
// the selected profile's state leaves theirs alone.
#include "maintenance/OpenClawRuntimeMaintenance.h"

namespace {

// Paths are compared in canonical form on both sides; comparing a canonical path with a raw one
// could miss a match.
QString canonicalRuntimePath(const QString &path)
{
    return OpenClawRuntimeInstallation::canonicalPath(path);
}

// One path is the other, or lies inside it.
bool pathsOverlap(const QString &a, const QString &b)
{
    // The added slash keeps siblings apart: "/h/state" and "/h/state2" do not overlap, while
    // "/h/state" and "/h/state/logs" do.
    return a == b || b.startsWith(a + QLatin1Char('/')) || a.startsWith(b + QLatin1Char('/'));
}

} // namespace

// Keeps the consumers whose package is the selected one, in their given order. The selected
// service is not filtered out, so a list of one normally means that nobody else shares the
// package.
QList<OpenClawRuntimeInstallation> OpenClawRuntimeMaintenance::sharingServices(
    const OpenClawRuntimeInstallation &selected, const QList<OpenClawRuntimeInstallation> &consumers)
{
    const QString package = canonicalRuntimePath(selected.package);
    QList<OpenClawRuntimeInstallation> sharing;
    for (const OpenClawRuntimeInstallation &consumer : consumers) {
        if (canonicalRuntimePath(consumer.package) == package)
            sharing.append(consumer);
    }
    return sharing;
}

bool OpenClawRuntimeMaintenance::hasUnsafeSharedRuntimeConsumer(const OpenClawRuntimeInstallation &selected,
                                                                const QList<OpenClawRuntimeInstallation> &consumers)
{
    const QList<OpenClawRuntimeInstallation> sharing = sharingServices(selected, consumers);
    // No consumer at all is no conflict, and two or more always are. Only a single consumer needs
    // the closer look below.
    if (sharing.size() != 1)
        return sharing.size() > 1;
    // The only consumer must be the selected service itself.
    const OpenClawRuntimeInstallation &only = sharing.first();
    // Without a selected label the lone consumer cannot be identified as the selected service, so
    // it counts as a foreign one even if its paths agree.
    const bool isSelected = selected.serviceLabel && only.serviceLabel == selected.serviceLabel
        && canonicalRuntimePath(only.node) == canonicalRuntimePath(selected.node)
        && canonicalRuntimePath(only.state) == canonicalRuntimePath(selected.state)
        && canonicalRuntimePath(only.config) == canonicalRuntimePath(selected.config);
    return !isSelected;
}

// Grants the narrow exception for a shared package: the selected service must be listed exactly
// once, and its state and configuration must be apart from those of the other services.
bool OpenClawRuntimeMaintenance::canSafelyRepairSelectedStateInSharedRuntime(
    const OpenClawRuntimeInstallation &selected, const QList<OpenClawRuntimeInstallation> &consumers)
{
    if (!selected.serviceLabel)
        return false;
    const QList<OpenClawRuntimeInstallation> sharing = sharingServices(selected, consumers);
    if (sharing.size() < 2)
        return false;
    const QString state = canonicalRuntimePath(selected.state);
    const QString config = canonicalRuntimePath(selected.config);
    // The configuration must lie inside the state folder. With state "/h/a", "/h/a/openclaw.json"
    // passes and "/h/openclaw.json" is refused.
    if (!config.startsWith(state + QLatin1Char('/')))
        return false;

    const QString node = canonicalRuntimePath(selected.node);
    const auto matchesSelected = [&](const OpenClawRuntimeInstallation &consumer) {
        return consumer.serviceLabel == selected.serviceLabel && canonicalRuntimePath(consumer.node) == node
            && canonicalRuntimePath(consumer.state) == state && canonicalRuntimePath(consumer.config) == config;
    };
    // Zero matches means the selected service is not among the consumers; two or more means it
    // cannot be told apart. Both refuse.
    if (std::count_if(sharing.cbegin(), sharing.cend(), matchesSelected) != 1)
        return false;

    for (const OpenClawRuntimeInstallation &consumer : sharing) {
        // The selected entry must be skipped, since it overlaps itself and would refuse every
        // repair. An entry with its label but other paths is ambiguous and refuses.
        if (consumer.serviceLabel == selected.serviceLabel) {
            if (!matchesSelected(consumer))
                return false;
            continue;
        }
        const QString otherState = canonicalRuntimePath(consumer.state);
        const QString otherConfig = canonicalRuntimePath(consumer.config);
        // Another state at "/h/a/b" or "/h" conflicts with a selected state "/h/a"; "/h/b" does
        // not. The two configurations are files, so equality is enough for them.
        if (pathsOverlap(otherState, state) || pathsOverlap(otherConfig, state) || pathsOverlap(otherState, config)
            || otherConfig == config)
            return false;
    }
    return true;
}
