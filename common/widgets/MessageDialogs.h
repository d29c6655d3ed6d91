#pragma once

namespace qwn {

// Makes the message service show its boxes as dialogs: the plain box and the countdown box.
// Called once at start-up, before the first message.
void installMessageDialogs();

} // namespace qwn
