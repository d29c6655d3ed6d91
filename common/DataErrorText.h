#pragma once

#include <QString>

namespace qwn {

class DataError;

// The first line a user reads when the database, the server or the connection failed an action
// and the window has no line of its own for it.
QString dataFailedLine();

// What a user reads of a data error. firstLine, when given, comes first and the error's message
// under it; without one, a message in the system's words stands as it is and the engine's words
// come under dataFailedLine().
QString dataErrorText(const DataError &error, const QString &firstLine = QString());

} // namespace qwn
