/*
 * Holds the out-of-line default destructor of the abstract dataset interface.
 */
#include "platform/report/ReportDataSource.h"

namespace qwn {

ReportDataSource::~ReportDataSource() = default;

} // namespace qwn
