#pragma once

#include "commandcenter/CommandCenterViewModel.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// The window's one command centre, made at the first visit of the Control Center and kept until
// the window goes: the log of this run and a gateway start still under way outlive a visit.
class CommandCenterHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(CommandCenterViewModel *viewModel READ viewModel CONSTANT)

public:
    using QObject::QObject;
    ~CommandCenterHolder() override;

    CommandCenterViewModel *viewModel();

private:
    CommandCenterViewModel *m_viewModel = nullptr;
};
