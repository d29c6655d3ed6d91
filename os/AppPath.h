#pragma once

#include <QString>

namespace qwn {

// The installation folder with a trailing "/": the program's folder, or QWN6100_HOME when set.
QString appPath();

} // namespace qwn
