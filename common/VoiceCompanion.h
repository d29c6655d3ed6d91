#pragma once

#include <QString>

namespace qwn {

// The local socket our voice companion listens on.
inline const QString kVoiceCompanionName = QStringLiteral("qwn6100-voice");

// Whether the voice companion is running: it answers on its local socket.
bool findVoiceWindow(const QString &serverName = kVoiceCompanionName);

} // namespace qwn
