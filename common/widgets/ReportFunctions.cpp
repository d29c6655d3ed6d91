/*
 * Hands rmbAmountInWords to the report function registry, so reports can call it.
 */
#include "common/widgets/ReportFunctions.h"
#include "common/AmountInWords.h"
#include "platform/report/ReportFunctionRegistry.h"

namespace qwn {

void registerReportFunctions()
{
    registerAmountInWordsFunction(&rmbAmountInWords);
}

} // namespace qwn
