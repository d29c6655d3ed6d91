#pragma once

#include <functional>

class QWidget;

namespace qwn {

class ClientDataSet;
struct WindowContext;

// How a drug picker's "新增" opens the drug editor: in add mode, owned by the picker, modal. After
// a save the editor reopens the picker's list on the saved drug's generic name; the picker's
// result is not touched. The drug editor installs its opener when master data registers its
// windows; until one is installed, a stand-in "药品基本资料" shows in its place.
using PickerDrugEditor = std::function<void(const WindowContext &context, QWidget *picker, ClientDataSet &pickerList)>;

void setPickerDrugEditor(PickerDrugEditor editor);
void openPickerDrugEditor(const WindowContext &context, QWidget *picker, ClientDataSet &pickerList);

} // namespace qwn
