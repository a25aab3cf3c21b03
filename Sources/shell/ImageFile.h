#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

namespace ImageFile {

// The picture in the file at `path` (a local path or a ":/" resource), or a null image. It is read
// first by the format its suffix names: asked to guess, Qt loads every image plugin it has (and
// their libraries) to ask each one, which cost a window's start a noticeable part of its first
// frame. A file whose suffix is wrong still reads, through that guessing.
QImage read(const QString &path);

} // namespace ImageFile
