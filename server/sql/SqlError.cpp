#include "server/sql/SqlError.h"

namespace qwn {

QString SqlError::fullText() const
{
    if (m_statement.isEmpty())
        return m_message;
    // A statement of megabytes is named by its start: the answer need not carry it back whole.
    constexpr qsizetype kNamed = 4000;
    const QString statement = m_statement.trimmed();
    if (statement.size() > kNamed)
        return m_message + QStringLiteral("\n[") + QStringView(statement).left(kNamed) + QStringLiteral(" …]");
    return m_message + QStringLiteral("\n[") + statement + QLatin1Char(']');
}

} // namespace qwn
