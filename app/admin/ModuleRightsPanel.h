#pragma once

#include "app/admin/UserAdministration.h"

#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qwn {

// The tab of a user's module rights: per module the five rights and the withheld names, which
// 更多>>> edits with the restricted-operations picker. It shows and hands back what the users
// window loads and saves; it writes nothing itself.
class ModuleRightsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ModuleRightsPanel(QWidget *parent = nullptr);

    // Shows the user ("name[ID]") with its rights.
    void showRights(const QString &userDisplay, const ModuleRightsTable &rights);
    // Unticks every box, empties every withheld text and the user display.
    void clearRights();
    ModuleRightsTable rights() const;
    QString userDisplay() const;

    // 全选 and 取消: every box of every module, greyed ones included; nothing without a user shown.
    void tickAll(bool on);
    // 更多>>> of a module (0-based, in the module table's order).
    void editWithheld(int module);

private:
    struct Row
    {
        std::array<QCheckBox *, kModuleRightCount> boxes{};
        QLineEdit *withheld = nullptr;
    };
    QWidget *buildRows();

    QLineEdit *m_user;
    std::vector<Row> m_rows;
};

} // namespace qwn
