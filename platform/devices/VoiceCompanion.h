#pragma once

#include <QString>
#include <QStringList>

namespace qwn {

// The local socket our voice companion listens on.
inline const QString kVoiceCompanionName = QStringLiteral("qwn6100-voice");
// The companion's program beside the client.
inline const QString kVoiceCompanionProgram = QStringLiteral("qwn6100-voice");

// What the companion is told; the amounts to speak are in Ziva.Ini (system/MoneyPlay,
// CashMoneyPlay, ReturnMoneyPlay) before the message is sent.
enum class VoiceMessage {
    AmountDue = 2224,    // MoneyPlay
    CheckedOut = 2225,   // CashMoneyPlay and ReturnMoneyPlay
    PleaseWait = 2228,   // the idle prompt
};

// Whether the voice companion is running: it answers on its local socket.
bool findVoiceWindow(const QString &serverName = kVoiceCompanionName);

// Starts the companion program when it exists; false when it is missing or does not start.
bool startVoiceCompanion(const QString &program, const QStringList &arguments = {});

// Sends one message; false when the companion cannot be reached (the sale goes on).
bool sendVoiceMessage(VoiceMessage message, const QString &serverName = kVoiceCompanionName);

// Tells the companion to close.
bool closeVoiceCompanion(const QString &serverName = kVoiceCompanionName);

} // namespace qwn
