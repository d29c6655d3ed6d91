#pragma once

namespace qwn {

// Registers the program's own report functions (STRTORMB, the amount in words) once at start-up.
void registerReportFunctions();

} // namespace qwn
