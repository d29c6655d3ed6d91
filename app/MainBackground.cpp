#include "app/MainBackground.h"

#include "common/IniFile.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/FileDialogs.h"
#include "os/AppPath.h"
#include "os/HeldFiles.h"
#include "platform/grid/GridColors.h"
#include "platform/services/MessageService.h"

#include <QBrush>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>

#include <cerrno>

namespace qwn {

namespace {

bool isBitmapName(const QString &file)
{
    return QFileInfo(file).suffix().toUpper() == QStringLiteral("BMP");
}

QString defaultBackgroundPicture()
{
    return appPath() + QStringLiteral("bkpicture.bmp");
}

// The picture in a bitmap file, its bytes read through HeldFiles: a user may pick any file, the
// set's own under another name among them. Null when it cannot be read, *held telling a database
// file the server holds.
QPixmap readPicture(const QString &file, bool *held = nullptr)
{
    QPixmap picture;
    QFile bitmap(file);
    const bool opened = HeldFiles::open(bitmap, QIODevice::ReadOnly);
    if (held)
        *held = !opened && errno == EBUSY;
    if (opened)
        picture.loadFromData(bitmap.readAll());
    return picture;
}

} // namespace

void MainBackground::apply()
{
    if (m_picture.isNull())
        m_area->setBackground(GridColors::fromWindowsColor(m_settings.FBackgroundColor));
    else
        m_area->setBackground(QBrush(m_picture)); // a picture brush tiles the area
}

void MainBackground::load(const QString &setting)
{
    m_picture = QPixmap();
    // A bitmap named in the settings; else, unless the picture was switched off, the one beside
    // the program. A named bitmap that cannot be read, or is a database file the server holds,
    // falls back to that one too.
    if (isBitmapName(setting))
        m_picture = readPicture(setting);
    if (m_picture.isNull() && setting.trimmed() != QStringLiteral("0") && QFileInfo::exists(defaultBackgroundPicture()))
        m_picture = readPicture(defaultBackgroundPicture());
    apply();
}

void MainBackground::choosePicture()
{
    const QString file = askOpenFileName(m_owner, appPath(), QStringLiteral("All (*.bmp)|*.bmp|Bitmaps (*.bmp)|*.bmp"), QStringLiteral(".bmp"));
    if (file.isEmpty())
        return;
    if (!isBitmapName(file)) {
        MessageService::box(QStringLiteral("只能加载BMP文件!"), QString(), MessageButtons::Ok, MessageIcon::None, m_owner);
        return;
    }
    bool held = false;
    const QPixmap picture = readPicture(file, &held);
    if (held) {
        MessageService::error(HeldFiles::pickedFileText(file), QStringLiteral("错误"), m_owner);
        return;
    }
    if (picture.isNull()) {
        MessageService::error(QStringLiteral("无法读取位图文件:\n") + file, QStringLiteral("错误"), m_owner);
        return;
    }
    m_picture = picture;
    writeIniItem(QStringLiteral("SYSTEM"), QStringLiteral("BackGround"), file);
    apply();
}

void MainBackground::clearPicture()
{
    writeIniItem(QStringLiteral("SYSTEM"), QStringLiteral("BackGround"), QStringLiteral("0"));
    m_picture = QPixmap();
    apply();
}

void MainBackground::chooseColour()
{
    QColorDialog dialog(GridColors::fromWindowsColor(m_settings.FBackgroundColor), m_owner);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_settings.FBackgroundColor = GridColors::toWindowsColor(dialog.selectedColor());
    writeIniItem(QStringLiteral("system"), QStringLiteral("BackGroundColor"), QString::number(m_settings.FBackgroundColor));
    apply(); // a picture, when one is set, stays over the colour
}

} // namespace qwn
