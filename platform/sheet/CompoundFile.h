#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qwn {

// The streams of a compound document (the container of an .xls workbook).
class CompoundFile
{
public:
    explicit CompoundFile(QByteArray data);

    // The stream with the name at the top level, without regard to case; nothing when it is
    // missing or the container is damaged.
    std::optional<QByteArray> stream(const QString &name) const;

private:
    std::optional<quint32> u32(qint64 offset) const;
    std::optional<QByteArray> chain(quint32 start, qint64 size, const QList<quint32> &table, int shift,
                                    const QByteArray &source, qint64 sourceBase) const;
    QList<quint32> fat() const;

    QByteArray m_data;
};

} // namespace qwn
