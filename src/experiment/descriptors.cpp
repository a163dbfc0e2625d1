// Standard descriptors given to /dev/null when a program starts with them closed.
#include "descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kestrova {

int reserveStandardDescriptors() {
    int given = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open returns the lowest free number, which is fd: the ones below are open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened == fd) given |= 1 << fd;
        if (opened != -1 && opened != fd) close(opened);
    }
    return given;
}

}  // namespace kestrova
