#pragma once

#include <QDialog>

namespace qwn {

struct WindowDescription;

// Stands in for a modal dialog that later work builds: the component name, caption
// and named controls that the menu commands set before showing it.
class PlaceholderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PlaceholderDialog(const WindowDescription &description, QWidget *parent = nullptr);
};

} // namespace qwn
