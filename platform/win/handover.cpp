/*
 * Carries window requests to other processes of the same user over Unix stream sockets, one socket
 * per process, each named by its process id in a per-user folder. A packet is a 4-byte big-endian
 * body length followed by the body: the command as UTF-16 big-endian, two 64-bit numbers, and two
 * optional byte strings. OtherServers lists the sockets of live processes other than this one. Ask
 * opens a non-blocking connection, sends one packet, reads one answer and closes the connection.
 * FindRemote tries each server in turn, while the child and set-text requests go only to the
 * server that owns the window.
 */
#include "platform/win/handover.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform::win::handover {

namespace {

// Marks an absent text as different from an empty one, so no present text can have this length.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Big-endian, so 0x01020304 is written as the bytes 01 02 03 04.
void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void PutU64(std::string& out, uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// "ab" is written as 00 00 00 02 'a' 'b', and an absent value as the marker alone.
void PutBytes(std::string& out, const std::optional<std::string>& bytes) {
    if (!bytes) {
        PutU32(out, kNone);
        return;
    }
    PutU32(out, static_cast<uint32_t>(bytes->size()));
    out += *bytes;
}

// Reads big-endian numbers and counted texts from a packet's body; any read past its end fails.
class Reader {
public:
    explicit Reader(std::string_view body) : body_(body) {}

    bool U32(uint32_t& v) {
        // at_ never passes the body's size, so this subtraction cannot wrap.
        if (body_.size() - at_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(body_[at_++]);
        return true;
    }
    bool U64(uint64_t& v) {
        if (body_.size() - at_ < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(body_[at_++]);
        return true;
    }
    bool Bytes(std::optional<std::string>& out) {
        uint32_t n = 0;
        if (!U32(n)) return false;
        if (n == kNone) {
            out.reset();
            return true;
        }
        if (body_.size() - at_ < n) return false;
        out = std::string(body_.substr(at_, n));
        at_ += n;
        return true;
    }
    // A UTF-16 big-endian text of ASCII characters; any other character makes it "?".
    bool Ascii(std::string& out) {
        std::optional<std::string> units;
        if (!Bytes(units)) return false;
        out.clear();
        if (!units) return true;
        // Each character takes two bytes, so an odd length is malformed.
        if (units->size() % 2 != 0) return false;
        for (size_t i = 0; i < units->size(); i += 2) {
            unsigned hi = static_cast<unsigned char>((*units)[i]);
            unsigned lo = static_cast<unsigned char>((*units)[i + 1]);
            // One non-ASCII character turns the whole text into "?" and still counts as success.
            if (hi != 0 || lo >= 0x80) {
                out = "?";
                return true;
            }
            out.push_back(static_cast<char>(lo));
        }
        return true;
    }

private:
    std::string_view body_;
    size_t at_ = 0;
};

using Clock = std::chrono::steady_clock;

// Clamps at zero, so a passed deadline makes poll return at once instead of waiting.
int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Waits until `fd` is ready for `events`; false after `ms`.
bool WaitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        // Ready also covers error or hang-up events; the send or receive that follows then reports
        // the failure. After EINTR the full wait starts over.
        int rc = ::poll(&p, 1, ms);
        if (rc > 0) return true;
        if (rc == 0 || errno != EINTR) return false;
    }
}

// On a non-blocking socket connect may return EINPROGRESS. The outcome is then read from SO_ERROR
// once the socket turns writable within what is left of kTimeoutMs.
bool Connect(int fd, const std::string& path) {
    std::optional<sockaddr_un> addr = SocketAddress(path);
    if (!addr) return false;
    auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) == 0)
            return true;
        if (errno == EINTR) continue;
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t len = sizeof error;
            return WaitFor(fd, POLLOUT, MsLeft(deadline)) &&
                   ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
        // A full backlog: a burst of starts is waiting in line; try again shortly.
        if (errno != EAGAIN || Clock::now() >= deadline) return false;
        // Retries every 2 ms until the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// One deadline covers the whole packet. MSG_NOSIGNAL turns a closed peer into an EPIPE failure
// instead of a signal, and a send of zero bytes counts as failure.
bool SendAll(int fd, std::string_view bytes) {
    auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, MsLeft(deadline))) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The whole buffer is parsed again before each read, and any bytes after the first packet are
// ignored. answerMs limits each wait, not the total.
bool Receive(int fd, Packet* answer, int answerMs) {
    std::string in;
    char buf[4096];
    for (;;) {
        size_t used = 0;
        switch (Parse(in, answer, &used)) {
            case Parsed::kPacket:
                return true;
            case Parsed::kMalformed:
            case Parsed::kTooLarge:
                return false;
            case Parsed::kIncomplete:
                break;
        }
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            in.append(buf, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLIN, answerMs)) return false;
        } else {
            return false;  // closed before the whole answer
        }
    }
}

// One to nine digits, so the name always fits a pid.
bool IsProcessId(const char* name) {
    size_t n = std::strlen(name);
    return n > 0 && n < 10 &&
           std::all_of(name, name + n, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Each byte becomes a zero byte and then itself, which Reader::Ascii reverses. A command byte of
// 0x80 or above would therefore arrive as "?". The length prefix counts the body only.
std::string Encode(const Packet& packet) {
    std::string body;
    std::optional<std::string> units(std::string{});
    for (char c : packet.command) {
        units->push_back('\0');
        units->push_back(c);
    }
    PutBytes(body, units);
    PutU64(body, packet.handle);
    PutU64(body, packet.after);
    PutBytes(body, packet.a);
    PutBytes(body, packet.b);
    std::string framed;
    framed.reserve(4 + body.size());
    PutU32(framed, static_cast<uint32_t>(body.size()));
    return framed + body;
}

// Needs only the 4-byte prefix; with fewer bytes the answer is incomplete.
std::optional<size_t> FrameSize(std::string_view bytes) {
    Reader head(bytes);
    uint32_t size = 0;
    if (!head.U32(size)) return std::nullopt;
    return 4 + static_cast<size_t>(size);
}

Parsed Parse(std::string_view bytes, Packet* packet, size_t* used) {
    std::optional<size_t> frame = FrameSize(bytes);
    if (!frame) return Parsed::kIncomplete;
    // The claimed length is checked before the body arrives, so an oversized frame is refused
    // without being buffered.
    if (*frame > 4 + size_t{kMaxPacket}) return Parsed::kTooLarge;
    if (bytes.size() < *frame) return Parsed::kIncomplete;
    *used = *frame;
    Reader body(bytes.substr(4, *frame - 4));
    Packet p;
    // What follows the last field is not looked at.
    if (!body.Ascii(p.command) || !body.U64(p.handle) || !body.U64(p.after) || !body.Bytes(p.a) ||
        !body.Bytes(p.b)) {
        return Parsed::kMalformed;
    }
    *packet = std::move(p);
    return Parsed::kPacket;
}

// The path and its terminating NUL must both fit in sun_path.
std::optional<sockaddr_un> SocketAddress(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return std::nullopt;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

// mkdir fails harmlessly when the folder already exists. lstat then refuses a symbolic link or
// non-directory, and chmod sets owner-only access even on a folder that was already there.
std::string MailboxFolder(const std::string& runtime) {
    if (runtime.empty()) return {};
    std::string dir = runtime + "/kesto-windows";
    ::mkdir(dir.c_str(), 0700);
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    ::chmod(dir.c_str(), 0700);
    return dir;
}

std::vector<std::string> OtherServers(const std::string& runtime) {
    std::vector<std::string> out;
    std::string folder = MailboxFolder(runtime);
    if (folder.empty()) return out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        if (IsProcessId(e->d_name)) names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    // The sort is by text, so "100" comes before "99".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid()) continue;
        std::string path = folder + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) continue;
        // Only ESRCH shows the process is gone, and its stale socket is removed. EPERM keeps the
        // entry.
        if (::kill(pid, 0) != 0 && errno == ESRCH) {
            ::unlink(path.c_str());
            continue;
        }
        out.push_back(path);
    }
    return out;
}

bool Ask(const std::string& server, const Packet& question, Packet* answer, int answerMs) {
    // Non-blocking for the timed waits above, close-on-exec, and closed on every path.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ok = Connect(fd, server) && SendAll(fd, Encode(question)) && Receive(fd, answer, answerMs);
    ::close(fd);
    return ok;
}

std::optional<RemoteWindow> FindRemote(const std::string& runtime,
                                       const std::optional<std::string>& className,
                                       const std::optional<std::string>& title) {
    Packet q;
    q.command = "find";
    q.a = className;
    q.b = title;
    for (const std::string& server : OtherServers(runtime)) {
        Packet a;
        // A zero handle means this server found nothing, so the next one is asked; the first
        // nonzero answer wins.
        if (Ask(server, q, &a) && a.handle) return RemoteWindow{server, a.handle};
    }
    return std::nullopt;
}

std::optional<RemoteWindow> FindRemoteChild(const RemoteWindow& parent, uint64_t after,
                                            const std::optional<std::string>& className,
                                            const std::optional<std::string>& title) {
    Packet q, a;
    q.command = "child";
    q.handle = parent.handle;
    q.after = after;
    q.a = className;
    q.b = title;
    // Only the parent's own server is asked, since handles belong to that server.
    if (Ask(parent.server, q, &a) && a.handle) return RemoteWindow{parent.server, a.handle};
    return std::nullopt;
}

bool SetRemoteText(const RemoteWindow& window, const std::string& text) {
    Packet q, a;
    q.command = "settext";
    q.handle = window.handle;
    q.a = text;
    // Waits kChangeAnswerMs for the answer and succeeds only when the answer carries a nonzero
    // handle.
    return Ask(window.server, q, &a, kChangeAnswerMs) && a.handle;
}

}  // namespace platform::win::handover
