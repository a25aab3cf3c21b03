#include "commandcenter/CommandCenterHolder.h"

CommandCenterHolder::~CommandCenterHolder()
{
    // What it still runs finishes first: the command centre goes once nothing of it is running.
    if (m_viewModel)
        m_viewModel->discard();
}

CommandCenterViewModel *CommandCenterHolder::viewModel()
{
    if (!m_viewModel)
        m_viewModel = new CommandCenterViewModel;
    return m_viewModel;
}
