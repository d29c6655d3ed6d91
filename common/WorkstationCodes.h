#pragma once

#include <QString>

namespace qwn {

// Passwords and codes the program used to carry built in are settings of Ziva.Ini, each holding
// the same value by default, so an installation can change them.

// The password every new user starts with (System/NewUserPassword, default "741").
QString newUserPassword();

// The code typed to confirm the deletion of an account set (System/AccountSetDeletionCode,
// default "QWNZTS6100"), compared exactly.
QString accountSetDeletionCode();

// The password of the developer's script scrambler in the parameters window
// (System/DeveloperPassword, default "qwnz60731"), compared exactly.
QString developerPassword();

// The password of the hidden repair of the drugs' last purchase prices (System/RepairPassword,
// default "QWNPRICEFX"), compared exactly.
QString repairPassword();

// The code that, typed into the drug dictionary's options tab, shows the pinyin batch button
// (System/PinyinBatchCode, default "plivex"), compared exactly.
QString pinyinBatchCode();

// The password of the purchase records' batch reconciliation (System/ReconciliationPassword,
// default "HWQLN7265"), compared exactly.
QString reconciliationPassword();

} // namespace qwn
