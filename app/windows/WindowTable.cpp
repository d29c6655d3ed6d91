/*
 * Describes the windows that are not built yet as rows of class, component name, caption, modality
 * and controls; the rows are built once into a static list, and windowDescription finds a row by
 * its exact class name.
 */
#include "app/windows/WindowTable.h"

namespace qwn {

namespace {

WindowDescription dialog(const char *className, const char *componentName, const QString &caption,
                  QList<PlaceholderControl> controls = {})
{
    // Latin-1 is enough for the ASCII class and component names; a row made here is always modal.
    return {QString::fromLatin1(className), QString::fromLatin1(componentName), caption, true, std::move(controls)};
}

QList<WindowDescription> buildTable()
{
    return {
        // the shell
        dialog("TfrmChangePass", "frmChangePass", QStringLiteral("密码修改")),
        dialog("TfrmSelectIPAddress", "frmSelectIPAddress", QStringLiteral("选择服务器地址")),
        dialog("TAboutBox", "AboutBox", QStringLiteral("关于")),
    };
}

} // namespace

const QList<WindowDescription> &windowTable()
{
    // Built on the first call only, so a pointer into the table stays valid for the rest of the
    // run.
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
