#include "platform/sheet/ZipArchive.h"

#include "platform/sheet/CellText.h"
#include "platform/sheet/SheetError.h"

#include <unzip.h>

#include <unistd.h>

namespace qwn {


ZipArchive::ZipArchive(const QString &path)
    : m_path(path)
{
    // minizip opens files by name: it is given the one HeldFiles opened, by its descriptor's name.
    const int fd = CellText::openFile(path);
    m_zip = unzOpen64(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData());
    ::close(fd);
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
}

std::optional<QByteArray> ZipArchive::entry(const QString &name) const
{
    if (!m_zip)
        return std::nullopt;
    unzFile zip = static_cast<unzFile>(m_zip);
    const QByteArray entryName = name.toUtf8();
    if (unzLocateFile(zip, entryName.constData(), 2 /* without regard to case */) != UNZ_OK)
        return std::nullopt;

    const auto damaged = [&](const QString &why) {
        return SheetError(QStringLiteral("文件已损坏，无法读取: %1").arg(CellText::fileName(m_path)),
                          QStringLiteral("%1: %2").arg(name, why));
    };
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw damaged(QStringLiteral("no entry header"));
    // The parts read so far and this one together stay below the limit, whatever the headers
    // claim: the count is kept while inflating.
    const auto tooLarge = [&] {
        return SheetError(QStringLiteral("表格数据过多，无法读取: %1").arg(CellText::fileName(m_path)),
                          QStringLiteral("%1: more than %2 bytes uncompressed").arg(name).arg(CellText::MaxBytes));
    };
    if (info.uncompressed_size > quint64(CellText::MaxBytes) - m_read)
        throw tooLarge();
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        throw damaged(QStringLiteral("cannot open the entry"));

    QByteArray data;
    data.reserve(static_cast<qsizetype>(std::min<quint64>(info.uncompressed_size, 16u << 20))); // the header may lie
    char buffer[65536];
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) {
            unzCloseCurrentFile(zip);
            throw damaged(QStringLiteral("read error %1").arg(n));
        }
        if (n == 0)
            break;
        m_read += static_cast<quint64>(n);
        if (m_read > quint64(CellText::MaxBytes)) {
            unzCloseCurrentFile(zip);
            throw tooLarge();
        }
        data.append(buffer, n);
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK) // a wrong checksum shows here
        throw damaged(QStringLiteral("checksum error"));
    return data;
}

} // namespace qwn
