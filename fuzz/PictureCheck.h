#pragma once

#include <QImage>
#include <QString>

namespace FuzzSupport {

// Loads the picture file at path through the program's loader and checks what it promises: a
// null image, or one in the single working format within the memory bound.
void checkLoadedPicture(const QString &path);

} // namespace FuzzSupport
