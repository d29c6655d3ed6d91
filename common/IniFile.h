#pragma once

#include <QString>

namespace qwn {

// A settings file of sections and key=value lines, in UTF-8. Sections and keys are found without
// regard to letter case, so "System", "system" and "SYSTEM" name one section. A read trims the
// blanks around a value and one pair of quotes around it; a write quotes a value that would
// otherwise lose its blanks or quotes, so a value reads back as it was written. A write replaces
// the file as a whole, so a failed write leaves the previous file untouched.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    // The stored value; an empty text when the file, the section or the key is missing.
    QString read(const QString &section, const QString &key) const;
    // Stores the value, creating the file, section and key as needed. False when the section or
    // key is empty or cannot be written as one line, or when the file cannot be written.
    bool write(const QString &section, const QString &key, const QString &value) const;

private:
    QString m_fileName;
};

// Ziva.Ini beside the program.
QString iniFileName();

// One value of Ziva.Ini, cut so that its GB18030 form has at most 99 bytes (whole characters only);
// an empty text when missing.
QString readIniItem(const QString &section, const QString &key);

// Stores one value in Ziva.Ini; when that fails, says so in a notice and returns false.
bool writeIniItem(const QString &section, const QString &key, const QString &value);

// Makes Ziva.Ini the settings that platform services read (through readIniItem). Called once at
// start-up.
void installIniSettings();

// Stores one value in DataWork.ini beside the program (the last account-set backup or restore statement).
bool writeDataWorkIni(const QString &section, const QString &key, const QString &value);

} // namespace qwn
