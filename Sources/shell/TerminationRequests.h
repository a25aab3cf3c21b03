#pragma once

#include <QtCore/QObject>

class QSocketNotifier;

// A request to end the program that comes as a signal (SIGTERM from a session that logs out or a
// service manager, SIGINT from a terminal, SIGHUP when the terminal goes) quits the event loop as
// the window's own Quit does, so that what is waiting to be written is written and the stored
// records stay whole; the default action would end the process where it stood. The handler only
// writes a byte to a pipe; the quit happens on the main thread.
class TerminationRequests : public QObject
{
    Q_OBJECT

public:
    explicit TerminationRequests(QObject *parent = nullptr);
    ~TerminationRequests() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};
