#include "server/sql/SqlError.h"

namespace qwn {

QString SqlError::fullText() const
{
    if (m_statement.isEmpty())
        return m_message;
    return m_message + QStringLiteral("\n[") + m_statement.trimmed() + QLatin1Char(']');
}

} // namespace qwn
