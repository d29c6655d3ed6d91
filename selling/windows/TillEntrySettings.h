#pragma once

#include "selling/RetailTill.h"

namespace qwn {

// How the till's entry boxes take what is typed or scanned; the settings menu switches them.
struct TillEntrySettings
{
    bool autoAddOnScan = true;  // a scanned batch goes on the bill at once
    bool codeFirst = true;      // a letter typed in the bar-code box starts a pinyin look-up
    bool drugNoFallback = true; // a bar code that finds nothing is tried as a drug number
    bool manualEnter = false;   // Enter walks the boxes instead of adding the line
    DrugNoMatch drugNoMatch = DrugNoMatch::Whole; // how a drug number typed matches
};

} // namespace qwn
