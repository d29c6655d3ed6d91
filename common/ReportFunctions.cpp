/*
 * Registers rmbAmountInWords as the report engine's amount-in-words function.
 */
#include "ReportFunctions.h"
#include "AmountInWords.h"
#include "ReportFunctionRegistry.h"

namespace qwn {

void registerReportFunctions()
{
    registerAmountInWordsFunction(&rmbAmountInWords);
}

} // namespace qwn
