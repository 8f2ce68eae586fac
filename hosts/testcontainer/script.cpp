#include "hosts/testcontainer/script.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "platform/base/regularfile.h"
#include "platform/files/files.h"

namespace testcontainer {

namespace {

// Waits until the descriptor has something to read (or its end), while the application object,
// when there is one, handles the events of the form and the controls; without one the read waits.
void WaitReadable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) > 0) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        ::poll(&ready, 1, -1);
        return;
    }
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QEventLoop loop;
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
}

// A pipe of that name, opened for reading once a writer has opened it; -1 with errno.
int OpenPipe(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        // The name was given another file meanwhile.
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<Script> Script::Open(const std::string& name, std::string* why) {
    if (name == "-") return std::unique_ptr<Script>(new Script(STDIN_FILENO, false, false));
    const std::string path = platform::files::Resolve(name);
    struct stat st {};
    int fd = -1;
    bool regular = true;
    if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        fd = OpenPipe(path);
        regular = false;
    } else {
        fd = platform::base::OpenRegularFile(path, &st);
    }
    if (fd < 0) {
        *why = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<Script>(new Script(fd, true, regular));
}

Script::~Script() {
    if (owned_) ::close(fd_);
}

long Script::Fill() {
    char chunk[65536];
    for (;;) {
        if (!regular_) WaitReadable(fd_);
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
        return n;
    }
}

Script::Read Script::Next(std::string* text) {
    bool skipping = false;  // within a line too long to hold
    for (;;) {
        std::size_t end = buffer_.find('\n');
        if (end == std::string::npos && buffer_.size() > kMaxLine) {
            buffer_.clear();
            skipping = true;
        }
        if (end == std::string::npos && ended_) {
            if (skipping) return Read::TooLong;
            if (buffer_.empty()) return Read::End;
            end = buffer_.size();  // the last line, without its end of line
        }
        if (end != std::string::npos) {
            const bool tooLong = skipping || end > kMaxLine;
            if (!tooLong) {
                *text = buffer_.substr(0, end);
                if (!text->empty() && text->back() == '\r') text->pop_back();
            }
            buffer_.erase(0, end + 1);
            return tooLong ? Read::TooLong : Read::Line;
        }
        const long n = Fill();
        if (n < 0) {
            *text = std::strerror(errno);
            return Read::Failed;
        }
        ended_ = n == 0;
    }
}

}  // namespace testcontainer
