/*
 * Base for modal record editors. makeSaveButton creates the state label and a save button that
 * starts disabled, and buttonBar lays them out with the subclass's buttons. enterMode switches
 * between None, Add and Change. closeSaved and reject both return the editor to Mode::None before
 * it closes.
 */
#include "masterdata/RecordEditor.h"

#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"

#include <QHBoxLayout>
#include <QLabel>

namespace qwn {

QPushButton *RecordEditor::makeSaveButton(const QString &text)
{
    // Both the label and the button are created here, so makeSaveButton must run before buttonBar
    // and enterMode, which use m_state and m_save without checking them.
    m_state = named<QLabel>("lblState", this);
    m_save = namedButton(text, "btnSave", this);
    m_save->setEnabled(false);
    return m_save;
}

QHBoxLayout *RecordEditor::buttonBar(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addWidget(m_state);
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

void RecordEditor::enterMode(Mode mode)
{
    m_mode = mode;
    // Mode::None disables the save again, while Add and Change enable it. The label is emptied for
    // None.
    m_save->setEnabled(mode != Mode::None);
    m_state->setText(mode == Mode::Add ? QStringLiteral("添加中...") : mode == Mode::Change ? QStringLiteral("修改中...") : QString());
}

void RecordEditor::closeSaved(const std::function<void()> &reload)
{
    // A failing reload is reported by reportDataError. The editor closes afterwards either way,
    // through reject, which also drops the mode.
    reportDataError(this, [&] {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        reload();
    });
    reject();
}

void RecordEditor::reject()
{
    // The mode is dropped first, so a reused editor has its save disabled until enterMode is
    // called again.
    enterMode(Mode::None);
    QDialog::reject();
}

} // namespace qwn
