#include "app/windows/PlaceholderDialog.h"
#include "app/windows/PlaceholderControls.h"
#include "app/windows/WindowDescription.h"

namespace qwn {

PlaceholderDialog::PlaceholderDialog(const WindowDescription &description, QWidget *parent) : QDialog(parent)
{
    buildPlaceholder(this, description);
    setProperty("windowClass", description.className);
}

} // namespace qwn
