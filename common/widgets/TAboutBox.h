#pragma once

#include <QDialog>

namespace qwn {

// The About box: the program's name and version, a notice and where to get support.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
};

} // namespace qwn
