/*
 * Opens and reads a file only when it is regular, through KindRefused, which gives EISDIR for a
 * folder and EINVAL for any other kind that is not regular. OpenRegularFile checks the name's kind
 * with stat before the open and checks the opened descriptor again with fstat. ReadRegularFile
 * builds on it and adds a size limit. RegularFileOrNone only asks the kind and lets a missing name
 * pass.
 */
#include "platform/base/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::base {

namespace {

// EISDIR or EINVAL for a file of another kind than a regular one, else 0.
int KindRefused(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

}  // namespace

int OpenRegularFile(const std::string& path, struct ::stat* st) {
    struct stat own;
    if (!st) st = &own;
    if (::stat(path.c_str(), st) != 0) return -1;
    if (int why = KindRefused(*st)) {
        errno = why;
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting if the name became a pipe after the stat; the fstat
    // below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    int why = ::fstat(fd, st) != 0 ? errno : KindRefused(*st);
    if (why) {
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

bool RegularFileOrNone(const std::string& path) {
    struct stat st;
    // A missing name, or any other stat failure, gives true.
    if (::stat(path.c_str(), &st) != 0) return true;
    if (int why = KindRefused(st)) {
        errno = why;
        return false;
    }
    return true;
}

std::optional<std::string> ReadRegularFile(const std::string& path, struct ::stat* seen,
                                           std::uint64_t limit) {
    struct stat st;
    const int fd = OpenRegularFile(path, &st);
    if (fd < 0) return std::nullopt;
    auto refuse = [fd](int why) {
        ::close(fd);
        errno = why;
        return std::nullopt;
    };
    if (seen) *seen = st;
    // The size seen at open is checked before any byte is read: with limit 100, a file of 150
    // bytes gives EFBIG at once.
    if (static_cast<std::uint64_t>(st.st_size) > limit) return refuse(EFBIG);
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        // A file that grows while it is read stops at the limit all the same.
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(errno);
        if (n == 0) break;
        // refuse closes fd before it sets errno, so the reason survives the close.
        if (data.size() + static_cast<size_t>(n) > limit) return refuse(EFBIG);
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

}  // namespace platform::base
