#pragma once

#include <QPixmap>
#include <QString>

class QMdiArea;
class QWidget;

namespace qwn {

struct WorkstationSettings;

// The main window's background: a bitmap tiled over the MDI area, else the colour of the
// workstation settings. The menu's choices are kept in the settings file.
class MainBackground
{
public:
    MainBackground(WorkstationSettings &settings, QWidget *owner)
        : m_settings(settings), m_owner(owner)
    {
    }

    void setArea(QMdiArea *area) { m_area = area; }

    // The picture when there is one, else the colour.
    void apply();
    // The BackGround setting: a bitmap's file, or "0" for none at all.
    void load(const QString &setting);
    void choosePicture(); // 主窗背景图 / 设置
    void clearPicture();  // 主窗背景图 / 取消
    void chooseColour();  // 主窗背景色设置

private:
    WorkstationSettings &m_settings;
    QWidget *m_owner;
    QMdiArea *m_area = nullptr;
    QPixmap m_picture; // null: the background colour
};

} // namespace qwn
