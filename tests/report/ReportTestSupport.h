#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

namespace qwn::test {

// Writes a template into the test installation's Reports folder (QWN6100_HOME must be set).
void writeTemplate(const QString &name, const QString &text);
// The text of a PDF file as pdftotext lays it out, and its page count by pdfinfo.
QString pdfText(const QString &path);
int pdfPageCount(const QString &path);
// The text of a PDF file in the order it was drawn, without its blanks and line breaks: a text
// printed on several lines of its cell reads whole here, where the layout puts its lines among
// those of the cells beside it.
QString pdfDrawnText(const QString &path);
// Where a PDF of the pages puts a word that does not lie wholly within the rect of exactly one
// text of its page: outside every text's rect, cut at its own, or within two (one text running
// over another); empty when every word lies within its own text's rect.
QString pdfWordsOutsideTheirCell(const QString &path, const QList<PreparedPage> &pages);

} // namespace qwn::test
