#pragma once

#include "platform/SerialWriter.h"

// The conversation store's writes, off the UI thread, one at a time (see SerialWriter).
using ChatStoreWriter = platform::SerialWriter;
