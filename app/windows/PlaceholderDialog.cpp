#include "app/windows/PlaceholderDialog.h"
#include "app/windows/PlaceholderControls.h"
#include "app/windows/WindowDescription.h"

namespace qwn {

PlaceholderDialog::PlaceholderDialog(const WindowDescription &description, QWidget *parent) : QDialog(parent)
{
    buildPlaceholder(this, description);
    setProperty("windowClass", description.className);
    // Room for the caption and the notice, whatever few controls the stand-in has.
    setMinimumSize(480, 300);
}

} // namespace qwn
