#include "masterdata/MemberImport.h"

#include "common/SheetImport.h"

namespace qwn {

SheetImport MemberImport::sheet()
{
    using K = SheetImport::Kind;
    const auto column = [](const char *heading, const char *name, K kind) {
        return SheetImport::Column{QString::fromUtf8(heading), QLatin1String(name), kind};
    };
    SheetImport import(QStringLiteral("Customer"),
                       {column("客户名称", "Name", K::Text),       column("会员卡号", "InsureID", K::Text),
                        column("编号", "CarID", K::Text),          column("卡类型", "vipname", K::Text),
                        column("备注", "Remark", K::Text),         column("折扣率", "Discount", K::Float),
                        column("性别", "sex", K::Text),            column("身份证", "id", K::Text),
                        column("地址", "Address", K::Text),        column("电话", "Tel", K::Text),
                        column("拼音编码", "PY_Code", K::Text),    column("应收款项", "Receive", K::Float),
                        column("应付款项", "Pay", K::Float),       column("信用额度", "Credit", K::Float),
                        column("总消费", "Consume", K::Float),     column("低分", "LowPoint", K::Integer),
                        column("计数", "CountPoint", K::Float),    column("积分", "ConsumePoint", K::Integer),
                        column("使用", "useable", K::Integer)},
                       QStringLiteral("会员卡号"));
    import.setSkippedKeys({QStringLiteral("合计")});
    return import;
}

void MemberImport::check(const QList<QStringList> &rows)
{
    sheet().statements(rows);
}

qint64 MemberImport::importNew(SocketConnection &connection, const QList<QStringList> &rows)
{
    return sheet().insertNew(connection, QStringLiteral("UserQry"), rows);
}

} // namespace qwn
