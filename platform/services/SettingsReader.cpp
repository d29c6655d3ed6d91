/*
 * Keeps one installed reader pointer in a function-local static. current() falls back to a
 * NoSettings instance whose every read is empty, so callers never get a null reader.
 */
#include "platform/services/SettingsReader.h"

namespace qwn {

namespace {

class NoSettings : public SettingsReader
{
public:
    QString read(const QString &, const QString &) const override { return QString(); }
};

const SettingsReader *&installed()
{
    static const SettingsReader *reader = nullptr;
    return reader;
}

} // namespace

const SettingsReader &SettingsReader::current()
{
    static const NoSettings none;
    return installed() ? *installed() : none;
}

const SettingsReader *SettingsReader::install(const SettingsReader *reader)
{
    const SettingsReader *previous = installed();
    installed() = reader;
    return previous;
}

} // namespace qwn
