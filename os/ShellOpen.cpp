#include "os/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace qwn {

namespace {

ShellOpenHandler &installed()
{
    static ShellOpenHandler handler;
    return handler;
}

} // namespace

bool shellOpen(const QUrl &url)
{
    if (installed())
        return installed()(url);
    // A missing file is the desktop's business on some systems and silently ignored on others.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void setShellOpenHandler(ShellOpenHandler handler)
{
    installed() = std::move(handler);
}

} // namespace qwn
