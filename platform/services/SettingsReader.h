#pragma once

#include <QString>

namespace qwn {

// Reads the workstation's settings by section and key: what platform services (the grid's
// colours, …) need from the program's settings file without knowing its format or place.
class SettingsReader
{
public:
    virtual ~SettingsReader() = default;
    // The stored value; an empty text when it is missing.
    virtual QString read(const QString &section, const QString &key) const = 0;

    // The installed reader. Until one is installed every value reads as missing, so each
    // service takes its defaults.
    static const SettingsReader &current();
    // Installs a reader (not owned; nullptr: none) and returns the previous one.
    static const SettingsReader *install(const SettingsReader *reader);
};

} // namespace qwn
