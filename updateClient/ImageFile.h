#pragma once
// Opening an update image by its path without ever waiting on the path: the
// bridge checks the image on a Java thread and the reader reads it on the
// update thread, and neither may hang on a FIFO without a writer, a tty or a
// device file. Only a regular file counts as an image; everything else is
// treated like a missing file.

#include <cstdio>
#include <string>

namespace imagefile {

// The file at path as a stream open for reading, or null when it does not
// open or is no regular file. The open itself never blocks (O_NONBLOCK).
std::FILE* openRegularFile(const std::string& path);

// True when openRegularFile gives a stream (which is closed again).
bool isRegularFile(const std::string& path);

} // namespace imagefile
