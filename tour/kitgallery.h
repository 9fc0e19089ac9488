#pragma once
// The element gallery of the screenshot tour (see kitgallery.cpp).

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes the gallery pictures for each size into `folder`; false when one could not be written.
bool renderKitGallery(const QString &folder, const QList<QSize> &sizes);

} // namespace vorna
