/*
 * Maps file names onto the names found on disk, letter case aside, and writes files by
 * replacement: contents go to a locked temporary file beside the target, and Commit flushes it and
 * renames it over the target. A caller first calls WriteReplacement, then Commit, or lets the
 * Replacement go, which closes and removes the temporary. Every public call resolves its path
 * through Resolve first. Each replacement first removes temporaries of the same name left by
 * writers that no longer exist.
 */
#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/base/regularfile.h"
#include "platform/base/report.h"
#include "platform/files/internal.h"

namespace platform::files {

using internal::Join;

namespace {

// Uses lstat, so a symbolic link counts as present even when its target is missing, and Resolve
// keeps the link's own name.
bool LExists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

// Bytes equal apart from ASCII case ("Song.MP3", "song.mp3") pass the first test; other names,
// such as ones of different byte lengths or non-ASCII letters, go to QString's case-insensitive
// comparison.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        })) {
        return true;
    }
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

// A path that exists is returned unchanged; otherwise each component is kept if it exists and else
// replaced by a directory entry that SameName matches. For example, "Data/Song.mp3" becomes
// "data/song.MP3" when only those entries exist.
std::string Resolve(std::string_view path) {
    std::string given(path);
    if (given.empty() || LExists(given)) return given;

    std::string current = given[0] == '/' ? "/" : "";
    size_t pos = given[0] == '/' ? 1 : 0;
    // Runs up to pos == size so the last component is handled; empty parts from "//" are skipped.
    while (pos <= given.size()) {
        size_t next = given.find('/', pos);
        if (next == std::string::npos) next = given.size();
        std::string_view part(given.data() + pos, next - pos);
        // Keeps the leading slash, so a component with no match can be joined back with the
        // unresolved remainder.
        std::string rest = next < given.size() ? given.substr(next) : std::string();
        pos = next + 1;
        if (part.empty()) {
            if (next == given.size()) break;
            continue;
        }
        std::string exact = Join(current, part);
        if (part == "." || part == ".." || LExists(exact)) {
            current = exact;
            continue;
        }
        std::vector<std::string> matches;
        // A relative path starts in the working directory.
        if (DIR* dir = ::opendir(current.empty() ? "." : current.c_str())) {
            while (dirent* e = ::readdir(dir)) {
                std::string_view name(e->d_name);
                if (name != "." && name != ".." && SameName(name, part)) matches.emplace_back(name);
            }
            ::closedir(dir);
        }
        if (matches.empty()) {
            // Nothing matches: the rest is kept as given.
            return Join(current, std::string(part) + rest);
        }
        // Several case variants ("a.txt", "A.txt") resolve to the byte-wise first, here "A.txt",
        // so the choice does not depend on directory order.
        std::sort(matches.begin(), matches.end());
        current = Join(current, matches.front());
    }
    // Puts back a trailing slash the walk dropped.
    if (!given.empty() && given.back() == '/' && current.back() != '/') current += '/';
    return current;
}

bool Exists(std::string_view path) {
    struct stat st;
    return ::stat(Resolve(path).c_str(), &st) == 0;
}

bool IsRegularFile(std::string_view path) {
    struct stat st;
    return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ReadFile(std::string_view path, struct ::stat* seen,
                                    std::uint64_t limit) {
    return platform::base::ReadRegularFile(Resolve(path), seen, limit);
}

namespace {

// The temporary files of ReplaceFile are named ".<name>.tmp-<pid>-XXXXXX" and locked by their
// writer while it writes. Earlier ones ".<name>.tmp-XXXXXX" carry no writer.
// The prefix stays part of a valid file name also beside a file whose name is as long as a name
// can be.
std::string TemporaryPrefix(const std::string& name) {
    return "." + name.substr(0, 200) + ".tmp-";
}

// True when `rest` (what follows the prefix) is "<pid>-XXXXXX" of a process that has ended, or
// the older "XXXXXX" form of a file untouched for an hour.
bool WriterGone(std::string_view rest, const struct stat& st) {
    // For "1234-Ab12Cd" the pid is 1234; the writer is gone only when kill reports ESRCH. EPERM
    // means the process exists, and this process's own temporaries never count as gone.
    auto dash = rest.find('-');
    if (dash == std::string_view::npos) {
        return rest.size() == 6 && ::time(nullptr) - st.st_mtime > 3600;
    }
    if (dash == 0 || rest.size() - dash - 1 != 6) return false;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        // The bound stops the pid from overflowing a long before the next multiplication.
        if (c < '0' || c > '9' || pid > 1'000'000'000) return false;
        pid = pid * 10 + (c - '0');
    }
    return pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of earlier replacements of `name` in `folder` whose writer is gone
// (a writer killed in the middle of a save leaves its temporary file behind).
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    std::string prefix = TemporaryPrefix(name);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(dir)) {
        std::string_view entry(e->d_name);
        // Names are collected first and unlinked after closedir, so the directory is not changed
        // while it is read.
        if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix) continue;
        stale.emplace_back(entry);
    }
    ::closedir(dir);
    for (const std::string& entry : stale) {
        std::string path = Join(folder, entry);
        // O_NOFOLLOW keeps links from being opened through; O_NONBLOCK keeps a FIFO with a
        // matching name from blocking the open.
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st, now;
        // A writer in another process still holds its lock; the name still names this file.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            WriterGone(std::string_view(entry).substr(prefix.size()), st) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &now) == 0 &&
            now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
}

}  // namespace

// The target keeps its permission bits; a new file gets 0666 less the umask. On failure the
// temporary is removed, the error is set from errno, and nothing is returned.
std::optional<Replacement> WriteReplacement(std::string_view path, std::string_view contents,
                                            std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return std::nullopt;
    };
    std::string target = Resolve(path);
    std::string folder = FolderOf(target);
    if (folder.empty()) folder = ".";
    RemoveStaleTemporaries(folder, NameOf(target));
    std::string tmpl =
        Join(folder, TemporaryPrefix(NameOf(target)) + std::to_string(::getpid()) + "-XXXXXX");
    // mkostemp fills in the X's in place, so it needs a writable, terminated copy.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot create a temporary file beside " + target);
    Replacement replacement;
    replacement.fd_ = fd;
    replacement.temporary_ = name.data();
    replacement.target_ = target;
    ::flock(fd, LOCK_EX);  // this writer is alive as long as the lock is held

    struct stat st;
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and put straight back.
        mode_t mask = ::umask(0);
        ::umask(mask);
        // With umask 022 this gives 0644.
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int saved = errno;
            // Abandon's close and unlink may change errno, so it is saved for the message.
            replacement.Abandon();
            errno = saved;
            return fail("cannot write " + target);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return replacement;
}

Replacement::Replacement(Replacement&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)) {}

Replacement& Replacement::operator=(Replacement&& other) noexcept {
    if (this != &other) {
        // Any temporary this object still holds is removed before it takes over the other's.
        Abandon();
        fd_ = std::exchange(other.fd_, -1);
        temporary_ = std::move(other.temporary_);
        target_ = std::move(other.target_);
    }
    return *this;
}

Replacement::~Replacement() {
    Abandon();
}

void Replacement::Abandon() {
    // Makes Abandon a no-op after Commit, Forget or an earlier Abandon.
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
}

// Leaves the temporary file on disk and stops the destructor from removing it.
void Replacement::Forget() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Data is flushed and the file closed before rename, so the target is either old or complete.
// Failures remove the temporary and keep errno. With syncFolder the directory is also fsynced so
// the rename lasts; errors there are ignored.
bool Replacement::Commit(bool syncFolder, std::string* error) {
    auto fail = [&](const std::string& what) {
        int saved = errno;
        ::unlink(temporary_.c_str());
        fd_ = -1;
        if (error) *error = what + ": " + std::strerror(saved);
        errno = saved;
        return false;
    };
    if (fd_ < 0) {
        // A second Commit, or one after Abandon or Forget, fails here.
        errno = EBADF;
        if (error) *error = "nothing to put in place of " + target_;
        return false;
    }
    if (::fsync(fd_) != 0) {
        ::close(fd_);
        return fail("cannot write " + target_);
    }
    if (::close(fd_) != 0) return fail("cannot write " + target_);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return fail("cannot replace " + target_);
    }
    fd_ = -1;
    if (syncFolder) {
        std::string folder = FolderOf(target_);
        int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

bool ReplaceFile(std::string_view path, std::string_view contents, std::string* error) {
    std::optional<Replacement> replacement = WriteReplacement(path, contents, error);
    // When Commit fails it has already removed the temporary, so the destructor's Abandon does
    // nothing.
    return replacement && replacement->Commit(false, error);
}

}  // namespace platform::files
