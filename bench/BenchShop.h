#pragma once

// The shop-sized account set that the benchmarks measure on, and what raw SQLite needs to run the
// same statements.

namespace qwn {

class SocketConnection;

namespace bench {

constexpr int kDrugs = 100000;
constexpr int kBatches = 300000;

// Fills the account set: warehouse "A", kDrugs approved drugs (pinyin codes of three letters spread
// over the alphabet, bar codes "690" + the number as eight digits) and kBatches batches of 1000.
void fillShop(SocketConnection &c);

// The engine's text order for raw SQLite (collation TSQL): letter case and trailing blanks
// ignored (ASCII is enough here).
int tsqlCollation(void *, int la, const void *a, int lb, const void *b);

} // namespace bench
} // namespace qwn
