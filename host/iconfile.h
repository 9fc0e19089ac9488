#pragma once
// Windows icon files (.ico) holding the application mark at several sizes, each entry stored as
// PNG (read by every Windows version since Vista).

#include <QByteArray>
#include <QImage>
#include <QList>

namespace vorna {

// An .ico file with one entry per image; images must be square and at most 256 pixels.
QByteArray iconFile(const QList<QImage> &images);

// The application icon file: the mark at 16, 24, 32, 48, 64 and 256 pixels.
QByteArray applicationIconFile();

} // namespace vorna
