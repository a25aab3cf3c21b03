#include "shell/ScreenTour.h"

#include "shell/InstallerViewModel.h"
#include "shell/SidebarModel.h"
#include "shell/StartupProbes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cstdio>

namespace {

// Work is settled once no worker has run for this long in a row...
constexpr qint64 screenTourQuietMs = 600;
// ...and a screen whose work has not settled by this limit is reported and left.
constexpr qint64 screenTourLimitMs = 90000;

bool screenTourWorkersIdle()
{
    return QThreadPool::globalInstance()->activeThreadCount() == 0 && StartupProbes::pool().activeThreadCount() == 0;
}

QQuickItem *screenTourFind(QQuickItem *root, const QString &name, bool visibleOnly)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && (!visibleOnly || root->isVisible()))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = screenTourFind(child, name, visibleOnly))
            return found;
    }
    return nullptr;
}

// Every text on view under `item`, in the order of the item tree: what a Text, a field or a
// button shows, and a field's placeholder while it is empty.
void screenTourCollectTexts(QQuickItem *item, QStringList &texts)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.0)
        return;
    for (const char *name : {"text", "placeholderText"}) {
        const QVariant value = item->property(name);
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString text = value.toString().simplified();
        if (!text.isEmpty() && !texts.contains(text))
            texts.append(text);
    }
    for (QQuickItem *child : item->childItems())
        screenTourCollectTexts(child, texts);
}

} // namespace

bool ScreenTour::wanted()
{
    return qEnvironmentVariableIsSet("QUILLMERE_SCREEN_TOUR");
}

ScreenTour::ScreenTour(QQuickWindow *window, InstallerViewModel *state)
    : QObject(window)
    , m_window(window)
    , m_state(state)
{
    m_poll.setInterval(50);
}

void ScreenTour::start()
{
    connect(m_state, &InstallerViewModel::bootstrapFinished, this, [this] {
        if (!m_steps.isEmpty() || m_poll.isActive())
            return;
        plan();
        next();
    }, Qt::QueuedConnection);
}

void ScreenTour::plan()
{
    const QString first = m_window->property("appearance").toString();
    const QString second = first == QLatin1String("light") ? QStringLiteral("dark") : QStringLiteral("light");
    // Shows what is on view in both appearances, then the next step.
    const auto bothAppearances = [this, first, second](const QString &level, const QString &entry) {
        return [this, level, entry, first, second] {
            afterSettling(entry, [this, level, entry, first, second] {
                report(QStringLiteral("tour-screen %1|%2|%3").arg(level, entry, first).toUtf8());
                reportTexts(entry);
                m_window->setProperty("appearance", second);
                afterSettling(entry, [this, level, entry, first, second] {
                    report(QStringLiteral("tour-screen %1|%2|%3").arg(level, entry, second).toUtf8());
                    m_window->setProperty("appearance", first);
                    next();
                });
            });
        };
    };

    if (m_state->core()->screen() == InstallerViewModel::Screen::Onboarding) {
        m_steps << bothAppearances(QStringLiteral("Guide"), QStringLiteral("Onboarding"));
        m_steps << [this] {
            click(QStringLiteral("skipToDashboard"));
            next();
        };
    }
    for (const bool advanced : {false, true}) {
        const QString level = advanced ? QStringLiteral("Advanced") : QStringLiteral("Essentials");
        m_steps << [this, advanced] {
            click(advanced ? QStringLiteral("advancedLevel") : QStringLiteral("essentialsLevel"));
            next();
        };
        // The Advanced level adds its own entries to the Essentials ones, which lead to the same
        // screens: those were seen already.
        for (const SidebarModel::Entry &entry : SidebarModel::table()) {
            if (entry.advancedOnly != advanced)
                continue;
            m_steps << [this, title = entry.title] {
                click(QStringLiteral("sidebarEntry:") + title);
                next();
            };
            m_steps << bothAppearances(level, entry.title);
        }
    }
    m_steps << [this] {
        report("tour-finished");
        QCoreApplication::quit();
    };
}

void ScreenTour::next()
{
    // Each step runs on a turn of its own, so that what the previous one set off happens first.
    if (!m_steps.isEmpty())
        QTimer::singleShot(0, this, m_steps.takeFirst());
}

void ScreenTour::afterSettling(const QString &entry, const Step &step)
{
    m_poll.disconnect(this);
    m_waited.start();
    m_quiet.start();
    connect(&m_poll, &QTimer::timeout, this, [this, entry, step] {
        if (!screenTourWorkersIdle())
            m_quiet.start();
        const bool settled = m_quiet.elapsed() >= screenTourQuietMs;
        if (!settled && m_waited.elapsed() < screenTourLimitMs)
            return;
        m_poll.stop();
        m_poll.disconnect(this);
        if (!settled)
            report(QStringLiteral("tour-unsettled %1").arg(entry).toUtf8());
        step();
    });
    m_poll.start();
}

bool ScreenTour::click(const QString &name)
{
    QQuickItem *item = find(name);
    if (!item) {
        report(QStringLiteral("tour-missing %1").arg(name).toUtf8());
        return false;
    }
    // The button's own signal, as a press and release on it would send it.
    QMetaObject::invokeMethod(item, "clicked");
    return true;
}

void ScreenTour::reportTexts(const QString &entry)
{
    if (!qEnvironmentVariableIsSet("QUILLMERE_SCREEN_TOUR_TEXTS") || !m_window)
        return;
    QStringList texts;
    screenTourCollectTexts(m_window->contentItem(), texts);
    for (const QString &text : std::as_const(texts))
        report(QStringLiteral("tour-text %1|%2").arg(entry, text).toUtf8());
}

QQuickItem *ScreenTour::find(const QString &name) const
{
    QQuickItem *root = m_window ? m_window->contentItem() : nullptr;
    if (QQuickItem *shown = screenTourFind(root, name, true))
        return shown;
    return screenTourFind(root, name, false);
}

void ScreenTour::report(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
