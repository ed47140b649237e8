#include "updateClient/ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imagefile {

std::FILE* openRegularFile(const std::string& path)
{
    // Non-blocking, so a FIFO without a writer opens at once instead of
    // waiting for one; the type is then taken from the open descriptor, so
    // the path cannot be swapped between the test and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // A regular file reads the same either way; the stream gets a plain descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "r");
    if (file == nullptr)
        ::close(fd);
    return file;
}

bool isRegularFile(const std::string& path)
{
    std::FILE* file = openRegularFile(path);
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

} // namespace imagefile
