#pragma once

#include <QString>

namespace qwn {

// The outcome of a report step (load, prepare, print, export): success, or the message that the
// calling window shows through the message service.
class ReportResult
{
public:
    static ReportResult success() { return ReportResult(); }
    static ReportResult failure(const QString &message) { return ReportResult(message); }

    bool ok() const { return m_error.isNull(); }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

private:
    ReportResult() = default;
    explicit ReportResult(const QString &message)
        : m_error(message.isNull() ? QStringLiteral("") : message) {}
    QString m_error;
};

} // namespace qwn
