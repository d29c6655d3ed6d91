#pragma once

#include <QString>

#include <stdexcept>

namespace qwn {

// A spreadsheet or table file that cannot be read or written. The message is the text for the
// user (it names the file); the detail says what went wrong underneath, for the log.
class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString &message, const QString &detail = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail) {}
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

// A sheet that reads but holds a cell an import cannot take. The message names the cell by its
// row, column and value and says what to change; it is the user's first word, not a detail of a
// file that failed.
class SheetRefusal : public SheetError
{
public:
    using SheetError::SheetError;
};

} // namespace qwn
