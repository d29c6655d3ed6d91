#pragma once

#include <QString>

class QMdiArea;
class QWidget;

namespace qwn {

class Report;

// Loads a register's template from the Reports folder and previews the report as a child of the
// main window's area. A missing template says "找不到打印模板！" rather than showing an empty
// page; a damaged one, or data the template cannot read, shows the report's error. False when
// nothing was previewed.
bool previewRegister(Report &report, const QString &templateName, QMdiArea *area, QWidget *owner);

} // namespace qwn
