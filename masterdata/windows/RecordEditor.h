#pragma once

#include <QDialog>

#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qwn {

// The editor a master-data list opens per add or change, modally: its mode, the state label
// beside its buttons and the save button that only a mode enables. A save refreshes the list and
// closes the editor; 返回, Esc and the title bar close it without saving.
class RecordEditor : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { None, Add, Change };

    Mode mode() const { return m_mode; }

protected:
    explicit RecordEditor(QWidget *parent) : QDialog(parent) {}

    // The state label and the save button (disabled until a mode is entered), made after the
    // boxes so that they follow them in the tab order.
    QPushButton *makeSaveButton(const QString &text);
    // The state label, then the buttons in the order given, the save button among them.
    QHBoxLayout *buttonBar(std::initializer_list<QPushButton *> buttons);
    QPushButton *saveButton() const { return m_save; }

    // Enables the save and shows "添加中..." or "修改中...".
    void enterMode(Mode mode);
    // Reloads the list under the wait window ("正在加载数据......"), then closes.
    void closeSaved(const std::function<void()> &reload);
    void reject() override;

private:
    Mode m_mode = Mode::None;
    QLabel *m_state = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace qwn
