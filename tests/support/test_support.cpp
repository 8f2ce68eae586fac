/*
 * Helpers the tests share for files and the environment. They provide a temporary folder removed
 * with all its contents on destruction, an environment variable set for a scope and put back
 * afterwards, and a named pipe whose watcher thread records whether a reader opened it. There are
 * also small whole-file read and write functions. MemoryFolder gives TempDir a base that keeps
 * files in memory when /dev/shm is usable.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testing_support {

TempDir::TempDir(const std::string& base) {
    std::filesystem::path folder =
        base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
    std::string tmpl = (folder / "kesto-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy.
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors are ignored so that the destructor never throws.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // The old value is taken before any change, so the destructor restores exactly what was there,
    // or unsets a variable that was not set.
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

WatchedPipe::WatchedPipe(std::string path, std::chrono::milliseconds patience)
    : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path_);
    watcher_ = std::thread([this, patience] {
        const auto start = std::chrono::steady_clock::now();
        // Until the patience runs out the pipe gets no writer, so a reader opening it in blocking
        // mode waits that long.
        while (!stop_ && std::chrono::steady_clock::now() - start < patience) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        while (!stop_) {
            // Opening the writing end without waiting works only while a reader has the pipe
            // open (or waits at its open, which this lets go on).
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // A nonblocking open for writing fails while no reader has the pipe open, so success
            // marks that one did. Closing at once lets the reader's open finish and then gives it
            // end-of-file.
            if (fd >= 0) {
                opened_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

WatchedPipe::~WatchedPipe() {
    // stop_ must be set before the join, or the second loop would never end.
    stop_ = true;
    watcher_.join();
}

std::string MemoryFolder() {
    static const std::string folder = [] {
        const char* shm = "/dev/shm";
        // Computed once. It is an empty string when /dev/shm can't be written and searched, which
        // TempDir takes as its default folder.
        return ::access(shm, W_OK | X_OK) == 0 ? std::string(shm) : std::string();
    }();
    return folder;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    // Without an error code, create_directories throws when it cannot make the folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, so both end in this exception.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string SourceDir() {
    return KESTO_SOURCE_DIR;
}

}  // namespace testing_support
