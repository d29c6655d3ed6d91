/*
 * Maps the six option flags to keys of the DrugInfo section through readIniItem and writeIniItem,
 * with one reader for each of the two defaults.
 */
#include "masterdata/DrugInfoOptions.h"

#include "common/IniFile.h"

namespace qwn {

namespace {

const QString kSection = QStringLiteral("DrugInfo");

bool onUnlessZero(const char *key)
{
    // A missing or blank key reads as on; only "0" turns it off.
    return readIniItem(kSection, QLatin1String(key)).trimmed() != QLatin1String("0");
}

bool onOnlyForOne(const char *key)
{
    // Anything but "1" after trimming reads as off.
    return readIniItem(kSection, QLatin1String(key)).trimmed() == QLatin1String("1");
}

} // namespace

DrugInfoOptions DrugInfoOptions::read()
{
    DrugInfoOptions options;
    options.addBlank = onUnlessZero("AddBlank");
    options.typeSearch = onUnlessZero("TypeSearch");
    options.addIgnore = onOnlyForOne("AddIgnore");
    options.addRepeat = onOnlyForOne("AddRepeat");
    options.addCheckType = onOnlyForOne("AddCheckType");
    options.addList = onUnlessZero("AddList");
    return options;
}

bool DrugInfoOptions::write() const
{
    const std::pair<const char *, bool> keys[] = {{"AddBlank", addBlank},     {"TypeSearch", typeSearch},
                                                  {"AddIgnore", addIgnore},   {"AddRepeat", addRepeat},
                                                  {"AddCheckType", addCheckType}, {"AddList", addList}};
    for (const auto &[key, on] : keys) {
        // The first failed write stops the loop, so the later keys keep their old values.
        if (!writeIniItem(kSection, QLatin1String(key), on ? QStringLiteral("1") : QStringLiteral("0")))
            return false;
    }
    return true;
}

} // namespace qwn
