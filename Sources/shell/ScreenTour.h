#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>

class InstallerViewModel;
class QQuickItem;
class QQuickWindow;

// A walk through the window as a user makes it, for the check that starts the built program: with
// QUILLMERE_SCREEN_TOUR set, once the start-up has finished it leaves the first-run guide by its
// own button where that is on view, clicks every sidebar entry of the Essentials level and then the
// entries the Advanced level adds, waits on each screen until its first refresh has settled, shows
// it in both appearances, writes one line per step on standard output and quits. Without the variable nothing of it exists.
//
// Lines: "tour-screen <level>|<entry>|<appearance>" per screen and appearance, "tour-unsettled
// <entry>" when a screen's work has not settled within the limit, "tour-missing <name>" when an item
// to click is not there, and "tour-finished" last. With QUILLMERE_SCREEN_TOUR_TEXTS set as well, each
// screen also writes "tour-text <entry>|<text>" once for every text it shows (line breaks as spaces),
// so that a check of the built program can read what a user reads.
class ScreenTour : public QObject
{
    Q_OBJECT

public:
    static bool wanted();

    ScreenTour(QQuickWindow *window, InstallerViewModel *state);

    // Begins once the start-up sequence has finished.
    void start();

private:
    using Step = std::function<void()>;

    void plan();
    void next();
    // Runs `step` once no work of the program has run for a while (or the limit has passed).
    void afterSettling(const QString &entry, const Step &step);
    bool click(const QString &name);
    void reportTexts(const QString &entry);
    QQuickItem *find(const QString &name) const;
    void report(const QByteArray &line);

    QPointer<QQuickWindow> m_window;
    QPointer<InstallerViewModel> m_state;
    QList<Step> m_steps;
    QTimer m_poll;
    QElapsedTimer m_waited;
    QElapsedTimer m_quiet;
};
