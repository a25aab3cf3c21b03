#pragma once

#include "platform/ChildProcess.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <optional>

// An X server of the test's own (Xvfb), for the program to open a real window on as on a Linux
// desktop: its platform plugin then goes through the window system's connection, events and
// exposures, which the offscreen platform leaves out. It listens only on local sockets and ends
// with the object.
class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Starts the server and waits until it takes connections; false with the reason in `error`
    // when it cannot (Xvfb missing, or no display number free).
    bool start(QString *error);
    // The value for DISPLAY (":N"); empty until started.
    QString name() const { return m_name; }

private:
    QTemporaryDir m_folder;
    std::optional<platform::ChildProcess> m_server;
    QString m_name;
};
