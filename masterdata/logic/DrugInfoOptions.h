#pragma once

namespace qwn {

// The drug dictionary's workstation options, section DrugInfo of Ziva.Ini. AddBlank, TypeSearch
// and AddList are on unless stored as "0" (a missing key counts as on); AddIgnore, AddRepeat and
// AddCheckType only when stored as "1". Values are compared trimmed.
struct DrugInfoOptions
{
    bool addBlank = true;      // 新增字典时以空白内容填写: stored and shown, nothing depends on it
    bool typeSearch = true;    // 按种类查找: the dictionary's category panel
    bool addIgnore = false;    // 新增字典忽略审批: new drugs are saved as approved
    bool addRepeat = false;    // 忽略检查重复药品编号: no duplicate drug-number check
    bool addCheckType = false; // 新增药品忽略加入选择类: a drug may be saved without a category
    bool addList = true;       // 新增药品后列示同名记录: stored and shown, nothing depends on it

    static DrugInfoOptions read();
    // Writes the six keys as "1"/"0" in the order AddBlank, TypeSearch, AddIgnore, AddRepeat,
    // AddCheckType, AddList; false (the user told) when a write fails.
    bool write() const;
};

} // namespace qwn
