#pragma once

#include <QtCore/QString>

namespace WindowTestMain {

// Why the suite's X server did not start (the views then run offscreen); empty when it did.
QString displayError();

} // namespace WindowTestMain
