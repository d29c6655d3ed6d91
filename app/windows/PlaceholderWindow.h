#pragma once

#include "common/widgets/TMDIChild.h"

namespace qwn {

struct WindowDescription;

// Stands in for a business window that later work builds: an MDI child with the
// component name, caption and named controls that the menu commands set and read back. It is
// freed when closed, like the window it stands for.
class PlaceholderWindow : public TMDIChild
{
    Q_OBJECT
public:
    explicit PlaceholderWindow(const WindowDescription &description, QWidget *parent = nullptr);
};

} // namespace qwn
