/*
 * Builds the module-rights tab as a grid with one row per entry of userModules(): a label, five
 * right boxes and, for modules with withheld choices, a button that opens the
 * restricted-operations picker. Each row's boxes and its hidden withheld edit are kept in m_rows
 * in the same order as userModules(). Because of that shared order, showRights and rights() pair
 * panel rows with table entries by position alone. Every method here only changes or reads
 * widgets; loading and saving are left to the caller.
 */
#include "app/admin/ModuleRightsPanel.h"

#include "app/admin/TfrmLimitOperation.h"
#include "common/widgets/FormKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>

namespace qwn {

namespace {

// Captions of the five right boxes, indexed in ModuleRight's order, which is also the box index
// within a row.
const char *const kRightTexts[kModuleRightCount] = {"增加", "删除", "修改", "打印", "导出"};

} // namespace

// m_user exists before buildRows runs. It is read-only, so only showRights and clearRights set it,
// and tickAll uses its emptiness to tell whether a user is shown.
ModuleRightsPanel::ModuleRightsPanel(QWidget *parent)
    : QWidget(parent), m_user(named<QLineEdit>("edtUser", this))
{
    setObjectName(QStringLiteral("ModuleRightsPanel"));
    m_user->setReadOnly(true);
    m_user->setMaximumWidth(240);
    QPushButton *all = namedButton(QStringLiteral("全选"), "btnAllRights", this);
    QPushButton *none = namedButton(QStringLiteral("取消"), "btnNoRights", this);
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("用户："), this));
    top->addWidget(m_user);
    top->addWidget(all);
    top->addWidget(none);
    top->addStretch();
    // The group grows with the module list; setWidgetResizable lets it follow the scroll area's
    // width, while the scroll bar takes any height overflow.
    auto *scroll = named<QScrollArea>("ScrollBox1", this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildRows());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scroll);
}

QWidget *ModuleRightsPanel::buildRows()
{
    // The group is created without a parent; the constructor's QScrollArea::setWidget call takes
    // it over.
    auto *group = named<QGroupBox>("GroupBox3", nullptr, QStringLiteral("操作权限"));
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(18);
    const QList<UserModule> &modules = userModules();
    for (int m = 0; m < modules.size(); ++m) {
        const UserModule &module = modules.at(m);
        Row row;
        grid->addWidget(new QLabel(module.name, group), m, 0);
        for (int right = 0; right < kModuleRightCount; ++right) {
            auto *box = new QCheckBox(QString::fromUtf8(kRightTexts[right]), group);
            // Object names carry the module and right index: for example, the Print box of the
            // third module is chkRight_2_3.
            box->setObjectName(QStringLiteral("chkRight_%1_%2").arg(m).arg(right));
            // A right that is not offered still gets a box, only disabled. It is filled by
            // showRights and read back by rights(), so its stored value survives a save.
            box->setEnabled(module.offered[size_t(right)]);
            row.boxes[size_t(right)] = box;
            grid->addWidget(box, m, 1 + right);
        }
        // Every row gets a withheld edit, even without a More button, which keeps m_rows aligned
        // with userModules() and lets the text round-trip through showRights and rights().
        row.withheld = new QLineEdit(group);
        row.withheld->setObjectName(QStringLiteral("edtWithheld_%1").arg(m));
        row.withheld->setVisible(false);
        if (!module.choices.isEmpty()) {
            auto *more = namedButton(QStringLiteral("更多>>>"), "", group);
            more->setObjectName(QStringLiteral("btnMore_%1").arg(m));
            // The lambda captures the row index m, so editWithheld finds both the module
            // definition and the row widgets at the same position.
            connect(more, &QPushButton::clicked, this, [this, m] { editWithheld(m); });
            grid->addWidget(more, m, 1 + kModuleRightCount);
        }
        m_rows.push_back(row);
    }
    // Stretching the column after the More button (column 7) and the row after the last module
    // keeps the boxes packed toward the top-left.
    grid->setColumnStretch(2 + kModuleRightCount, 1);
    grid->setRowStretch(int(modules.size()), 1);
    return group;
}

void ModuleRightsPanel::showRights(const QString &userDisplay, const ModuleRightsTable &rights)
{
    m_user->setText(userDisplay);
    // Walks the panel's rows and reads the table at the same index, so the table must hold an
    // entry for each row, in module order.
    for (size_t m = 0; m < m_rows.size(); ++m) {
        for (int right = 0; right < kModuleRightCount; ++right)
            m_rows[m].boxes[size_t(right)]->setChecked(rights.at(qsizetype(m)).rights[size_t(right)]);
        m_rows[m].withheld->setText(rights.at(qsizetype(m)).withheld);
    }
}

void ModuleRightsPanel::clearRights()
{
    // Leaves the user text empty as well, so tickAll does nothing until another user is shown.
    showRights(QString(), UserAdministration::uniformRights(false));
}

ModuleRightsTable ModuleRightsPanel::rights() const
{
    // Rows come back in panel order: one entry per module, with greyed boxes included, matching
    // the table showRights takes.
    ModuleRightsTable table;
    for (const Row &row : m_rows) {
        ModuleRightsRow rights;
        for (int right = 0; right < kModuleRightCount; ++right)
            rights.rights[size_t(right)] = row.boxes[size_t(right)]->isChecked();
        rights.withheld = row.withheld->text();
        table.append(rights);
    }
    return table;
}

QString ModuleRightsPanel::userDisplay() const
{
    return m_user->text();
}

void ModuleRightsPanel::tickAll(bool on)
{
    // With no user shown, the boxes hold no one's rights, so the select-all and clear buttons are
    // ignored.
    if (m_user->text().isEmpty())
        return;
    for (const Row &row : m_rows) {
        for (QCheckBox *box : row.boxes)
            box->setChecked(on);
    }
}

void ModuleRightsPanel::editWithheld(int module)
{
    const UserModule &definition = userModules().at(module);
    QLineEdit *withheld = m_rows[size_t(module)].withheld;
    // The picker starts from the trimmed current text. An empty optional leaves the withheld text
    // as it was.
    const std::optional<QString> answer = TfrmLimitOperation::pick(this, definition.name, definition.choices, withheld->text().trimmed());
    if (answer)
        withheld->setText(*answer);
}

} // namespace qwn
