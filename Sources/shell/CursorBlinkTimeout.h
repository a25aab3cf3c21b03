#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <chrono>

// A text cursor blinks while the user works and stops, shown, once nothing has been typed or
// clicked for a while, as desktops do: each blink draws a frame, and a window left with the keyboard
// in a text field would otherwise draw two a second for as long as it stays open. The next key,
// click, wheel turn or focus change brings the blink back. It sets the application's cursor flash time, which
// every text field follows, so it serves every window of the application.
class CursorBlinkTimeout : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    explicit CursorBlinkTimeout(std::chrono::milliseconds timeout = defaultTimeout, QObject *parent = nullptr);
    ~CursorBlinkTimeout() override;

    bool blinks() const { return !m_stopped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop();

    QTimer m_quiet;
    int m_flashTime = 0;
    bool m_stopped = false;
};
