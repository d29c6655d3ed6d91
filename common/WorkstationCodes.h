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

// The code that, typed into the drug dictionary's options tab, shows the pinyin batch button
// (System/PinyinBatchCode, default "plivex"), compared exactly.
QString pinyinBatchCode();

} // namespace qwn
