/*
 * Builds an MDI child from a WindowDescription through buildPlaceholder, and keeps the
 * description's class name as a property.
 */
#include "app/windows/PlaceholderWindow.h"
#include "app/windows/PlaceholderControls.h"
#include "app/windows/WindowDescription.h"

namespace qwn {

PlaceholderWindow::PlaceholderWindow(const WindowDescription &description, QWidget *parent) : TMDIChild(parent)
{
    buildPlaceholder(this, description);
    setProperty("windowClass", description.className);
}

} // namespace qwn
