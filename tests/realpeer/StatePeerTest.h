#pragma once

#include "platform/Preferences.h"
#include "realpeer/RealPeerTest.h"

#include <QtCore/QThreadPool>

// A real-peer test of the application state object: an empty in-memory preferences domain, and
// the state's workers waited for before the temporary home goes away.
class StatePeerTest : public RealPeerTest
{
protected:
    void SetUp() override
    {
        RealPeerTest::SetUp();
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        RealPeerTest::TearDown();
    }
};
