// Small helpers shared by the tests: temporary folders, environment overrides, file fixtures.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

// A fresh folder under the system's temporary folder (or under `base`), removed with everything
// in it at the end.
class TempDir {
public:
    explicit TempDir(const std::string& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string operator/(std::string_view name) const;

private:
    std::string path_;
};

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A named pipe made at `path`, in a file's place, and a thread that watches whether anyone opens it
// to read: it opens the other end whenever a reader waits at the open, so that the reader goes on
// (and reads nothing) rather than waiting for ever, and notes that it did.
// With `patience`, the watcher first lets that long pass: a reader that opens the pipe without
// waiting and lets it go at once is not seen, and one that still waits at its open then is let go
// (so a call that would wait for ever fails its test rather than hangs it) and seen.
class WatchedPipe {
public:
    explicit WatchedPipe(std::string path,
                         std::chrono::milliseconds patience = std::chrono::milliseconds(0));
    ~WatchedPipe();
    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    const std::string& path() const { return path_; }
    // True once a reader has opened the pipe.
    bool Opened() const { return opened_; }

private:
    std::string path_;
    std::atomic<bool> opened_{false};
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

// The patience of a WatchedPipe for a call that must never wait at the pipe: far longer than a
// refusal takes.
inline constexpr std::chrono::seconds kPipePatience{2};

// A folder in memory for files a test rewrites often (/dev/shm where it can be written; "" for
// the system's temporary folder otherwise): a flush to disk costs nothing there.
std::string MemoryFolder();

// Writes bytes to a file (creating its folders); reads a whole file.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// The source tree (for fixtures kept in the repository).
std::string SourceDir();

}  // namespace testing_support
