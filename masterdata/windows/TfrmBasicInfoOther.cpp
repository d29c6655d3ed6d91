/*
 * Gives each small list its own tab. All SmallListTab pages work over one shared ClientDataSet,
 * and a tab reloads its rows each time it becomes current, so the dataset always holds the visible
 * tab's list.
 */
#include "masterdata/TfrmBasicInfoOther.h"

#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "masterdata/SmallListTab.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The tabs in order, each with its list, caption and the names of its boxes.
QList<SmallListTabLayout> tabLayouts()
{
    // Tabs take smallListTables by position, so that list must hold at least six tables in this
    // order.
    const QList<SmallListTable> &t = smallListTables();
    const QString name = QStringLiteral("名称");
    return {
        {t.at(0), QStringLiteral("方法"), "DoWayName", "DoWayPy_code", name},
        {t.at(1), QStringLiteral("结论"), "ConclusionName", "ConclusionPY_Code", name},
        {t.at(2), QStringLiteral("地区"), "AreaName", "AreaPY_Code", name},
        {t.at(3), QStringLiteral("其它"), "OtherInfoName", "OtherInfoPY_Code", name},
        {t.at(4), QStringLiteral("付款方式"), "edtPayName", nullptr, QStringLiteral("付款方式")},
        {t.at(5), QStringLiteral("区域划分"), "quyuName", "quyuPy_code", name},
    };
}

} // namespace

TfrmBasicInfoOther::TfrmBasicInfoOther(SocketConnection &connection, QWidget *parent)
    : TMDIChild(parent),
      m_list(new ClientDataSet(&connection, QStringLiteral("CommandQuery"), this)),
      m_pages(named<QTabWidget>("PageControl1", this))
{
    setObjectName(QStringLiteral("frmBasicInfoOther"));
    setWindowTitle(QStringLiteral("其它信息设置"));
    m_list->setObjectName(QStringLiteral("CommandQuery"));

    for (const SmallListTabLayout &layout : tabLayouts()) {
        auto *tab = new SmallListTab(layout, *m_list, connection, m_pages);
        tab->setObjectName(QStringLiteral("TabSheet") + layout.table.table);
        m_pages->addTab(tab, layout.caption);
        m_tabs.append(tab);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_pages->setCurrentIndex(0);
    // The first tab is loaded directly, without a wait window. The handler is connected only
    // afterwards, so neither adding the tabs nor selecting index 0 triggers a second load.
    m_tabs.at(0)->reload();
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmBasicInfoOther::showTab);
}

void TfrmBasicInfoOther::showTab(int index)
{
    // QTabWidget reports -1 when no tab is current.
    if (index < 0)
        return;
    // The wait window stays up only for the length of this reload.
    WaitWindowScope wait(QStringLiteral("正在加载数据......"));
    m_tabs.at(index)->reload();
}

} // namespace qwn
