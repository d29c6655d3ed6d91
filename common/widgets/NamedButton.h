#pragma once

#include <QPushButton>

namespace qwn {

// A dialog button that tests and other windows find by its name; Enter does not press it unless
// the dialog makes it the default.
inline QPushButton *namedButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace qwn
