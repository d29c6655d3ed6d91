#include "app/windows/WindowTable.h"

namespace qwn {

namespace {

using Kind = PlaceholderControl::Kind;

PlaceholderControl page(const QString &name, const QString &caption)
{
    return {Kind::Page, name, caption, true};
}

[[maybe_unused]] PlaceholderControl control(Kind kind, const QString &name, const QString &text = QString(), bool visible = true)
{
    return {kind, name, text, visible};
}

WindowDescription window(const char *className, const char *componentName, const QString &caption,
                  QList<PlaceholderControl> controls = {})
{
    return {QString::fromLatin1(className), QString::fromLatin1(componentName), caption, false, std::move(controls)};
}

WindowDescription dialog(const char *className, const char *componentName, const QString &caption,
                  QList<PlaceholderControl> controls = {})
{
    return {QString::fromLatin1(className), QString::fromLatin1(componentName), caption, true, std::move(controls)};
}

QList<WindowDescription> buildTable()
{
    // Pages whose caption nobody sets carry their name, as a new page does.
    const auto threePages = QList<PlaceholderControl>{page(QStringLiteral("TabSheet1"), QStringLiteral("TabSheet1")),
                                                      page(QStringLiteral("TabSheet2"), QStringLiteral("TabSheet2")),
                                                      page(QStringLiteral("TabSheet3"), QStringLiteral("TabSheet3"))};
    return {
        // purchasing
        // master data
        // quality records
        window("TfrmgspUpLoad", "frmgspUpLoad", QStringLiteral("数据生成")),
        window("Tfrmsjsb_Log", "frmsjsb_Log", QStringLiteral("查看日志")),
        // the shell
        dialog("TfrmChangePass", "frmChangePass", QStringLiteral("密码修改")),
        dialog("TfrmSelectIPAddress", "frmSelectIPAddress", QStringLiteral("选择服务器地址")),
        dialog("TAboutBox", "AboutBox", QStringLiteral("关于")),
    };
}

} // namespace

const QList<WindowDescription> &windowTable()
{
    static const QList<WindowDescription> table = buildTable();
    return table;
}

const WindowDescription *windowDescription(const QString &className)
{
    for (const WindowDescription &description : windowTable()) {
        if (description.className == className)
            return &description;
    }
    return nullptr;
}

} // namespace qwn
