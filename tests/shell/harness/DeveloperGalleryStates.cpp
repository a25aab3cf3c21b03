#include "shell/harness/DeveloperGalleryStates.h"

#include "shell/InstallerViewModel.h"

#include <QtQml/QQmlEngine>

namespace viewtest {

void DeveloperGalleryStates::registerForPages()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<DeveloperGalleryStates>(
            "Quillmere.ViewTest", 1, 0, "DeveloperStates",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new DeveloperGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

void DeveloperGalleryStates::showActivity(InstallerViewModel *state, int steps, int elapsedSeconds)
{
    const QStringList titles{u"Reading src/App.jsx"_qs, u"Editing src/styles.css"_qs, u"Installing project dependencies"_qs,
                             u"Building the project"_qs, u"Running project tests"_qs};
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-elapsedSeconds);
    QList<DeveloperActivityEvent> events;
    for (int index = 0; index < steps; ++index) {
        using State = DeveloperActivityEvent::State;
        const State stepState = index == steps - 1 ? State::running : index == steps - 2 ? State::failed : State::succeeded;
        events << DeveloperActivityEvent{QString::number(index), titles.value(index % titles.size()), {}, start, stepState};
    }
    state->setDeveloperActivityStartedAt(start);
    state->setDeveloperActivityPhase(steps > 0 ? titles.value((steps - 1) % titles.size()) : u"OpenClaw is working in My App"_qs);
    state->setDeveloperActivityModel(u"GPT-5.4 Mini"_qs);
    state->setDeveloperActivityTimeoutSeconds(180);
    state->setDeveloperActivityEvents(events);
}

} // namespace viewtest
