#pragma once

#include <QWidget>

namespace qwn {

// The base of the business windows: an MDI child sized to the screen when it is made, shown
// maximised, and freed when it is closed, so opening its menu command again makes a new one.
// A derived window sets its own caption and objectName.
class TMDIChild : public QWidget
{
    Q_OBJECT
public:
    explicit TMDIChild(QWidget *parent = nullptr);
};

} // namespace qwn
