#pragma once

class QMdiArea;

namespace qwn {

// Asks every MDI child to close, from the last to the first. A child may refuse or hide itself;
// the caller neither waits nor checks.
void closeAllChildren(QMdiArea *area);

} // namespace qwn
