#pragma once

#include "shell/InstallerViewModel.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// The title of a screen and one line saying what it will hold, for the screens whose feature is not
// part of this build yet: the screen switch shows them in that screen's place.
class ScreenPlaceholder : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString title READ title NOTIFY screenChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY screenChanged)

public:
    using Screen = InstallerViewModel::Screen;

    struct Text
    {
        QString title;
        QString summary;
    };
    static Text text(Screen screen);

    explicit ScreenPlaceholder(QObject *parent = nullptr);

    int screen() const { return int(m_screen); }
    void setScreen(int screen);
    QString title() const { return text(m_screen).title; }
    QString summary() const { return text(m_screen).summary; }

signals:
    void screenChanged();

private:
    Screen m_screen = Screen::Home;
};
