#include "PlaceholderDialog.h"
#include "PlaceholderControls.h"
#include "WindowDescription.h"

namespace qwn {

PlaceholderDialog::PlaceholderDialog(const WindowDescription &description, QWidget *parent) : QDialog(parent)
{
    buildPlaceholder(this, description);
    setProperty("windowClass", description.className);
}

} // namespace qwn
