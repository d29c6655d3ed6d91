#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qwn {

// Read access to the entries of a zip file (an .xlsx package).
class ZipArchive
{
public:
    // Throws SheetError when the file cannot be read (CellText::openFile).
    explicit ZipArchive(const QString &path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    // The whole entry, found without regard to case as packages name their parts; nothing when
    // the entry is missing. Throws SheetError when the entry is damaged, or when it and the
    // entries read before it hold more than CellText::MaxBytes uncompressed.
    std::optional<QByteArray> entry(const QString &name) const;

private:
    void *m_zip = nullptr;
    QString m_path;
    mutable quint64 m_read = 0; // bytes inflated so far
};

} // namespace qwn
