/*
 * Keeps one process-wide drug-editor opener for the pickers: setPickerDrugEditor replaces it, and
 * openPickerDrugEditor calls it. When no opener is set, a modal dialog with the editor's title and
 * a 返回 button is shown instead.
 */
#include "masterdata/PickerDrugEditor.h"

#include "common/widgets/FormKit.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace qwn {

namespace {

PickerDrugEditor &installedEditor()
{
    // As a function-local static, the editor is built on first use, so setting it at start-up does
    // not depend on the order in which statics are initialised.
    static PickerDrugEditor editor;
    return editor;
}

// Stands in for the drug editor while it is not part of the program: its caption and state.
void showEditorStandIn(QWidget *picker)
{
    // The dialog lives on the stack; exec() blocks until 返回 rejects it.
    QDialog standIn(picker);
    standIn.setObjectName(QStringLiteral("frmAddDrugInfo"));
    standIn.setWindowTitle(QStringLiteral("药品基本资料"));
    auto *state = named<QLabel>("lState", &standIn, QStringLiteral("添加中..."));
    auto *back = namedButton(QStringLiteral("返 回(&E)"), "BtnExit", &standIn);
    QObject::connect(back, &QPushButton::clicked, &standIn, &QDialog::reject);
    auto *layout = new QVBoxLayout(&standIn);
    layout->addWidget(state);
    layout->addLayout(buttonRow({back}));
    standIn.exec();
}

} // namespace

void setPickerDrugEditor(PickerDrugEditor editor)
{
    installedEditor() = std::move(editor);
}

void openPickerDrugEditor(const WindowContext &context, QWidget *picker, ClientDataSet &pickerList)
{
    if (installedEditor())
        installedEditor()(context, picker, pickerList);
    else
        showEditorStandIn(picker);
}

} // namespace qwn
