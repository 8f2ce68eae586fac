// The wire of the published windows: the packet bytes, and the published server answering
// questions however they arrive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "platform/files/files.h"
#include "platform/win/handover.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "platform/win/winmsg.h"
#include "tests/platform/win/startup_form.h"
#include "tests/support/socket_listener.h"

using namespace platform::win;
using handover::Packet;
using handover::Parsed;

// The memory this test program takes through operator new and has not given back, and the most
// of it since the last Reset: what the server's buffers really take, whatever it counts.
namespace heap {
std::atomic<size_t> live{0}, peak{0};
void Reset() {
    peak = live.load();
}
}  // namespace heap

void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    size_t now = heap::live += malloc_usable_size(p);
    for (size_t was = heap::peak; now > was && !heap::peak.compare_exchange_weak(was, now);) {
    }
    return p;
}
void* operator new[](size_t n) {
    return ::operator new(n);
}
void operator delete(void* p) noexcept {
    if (!p) return;
    heap::live -= malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    ::operator delete(p);
}
void operator delete(void* p, size_t) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
    ::operator delete(p);
}

namespace {

QByteArray Bytes(const std::optional<std::string>& s) {
    return s ? QByteArray(s->data(), static_cast<qsizetype>(s->size())) : QByteArray();
}

// The packet as a Qt data stream writes it: the layout peers of this program have always used.
std::string StreamEncoded(const Packet& p) {
    QByteArray body;
    QDataStream s(&body, QIODevice::WriteOnly);
    s << QString::fromStdString(p.command) << quint64(p.handle) << quint64(p.after) << Bytes(p.a)
      << Bytes(p.b);
    QByteArray framed;
    QDataStream f(&framed, QIODevice::WriteOnly);
    f << static_cast<quint32>(body.size());
    framed += body;
    return framed.toStdString();
}

bool Same(const Packet& x, const Packet& y) {
    return x.command == y.command && x.handle == y.handle && x.after == y.after && x.a == y.a &&
           x.b == y.b;
}

Packet Make(std::string command, uint64_t handle, uint64_t after, std::optional<std::string> a,
            std::optional<std::string> b) {
    Packet p;
    p.command = std::move(command);
    p.handle = handle;
    p.after = after;
    p.a = std::move(a);
    p.b = std::move(b);
    return p;
}

}  // namespace

TEST(HandoverWire, PacketsHaveTheDataStreamLayoutAndReadBack) {
    const Packet cases[] = {
        Make("find", 0, 0, std::string("ThunderRT6FormDC"), std::string("StartUp")),
        Make("find", 0, 0, std::nullopt, std::string("")),  // any class, the empty title
        Make("child", 0x7f00000000001234, 0x55, std::string("ThunderRT6TextBox"), std::nullopt),
        Make("settext", 42, 0, std::string("/music/a b \xc3\xa9.mp3"), std::nullopt),
        Make("settext", 42, 0, std::string("nul\0inside", 10), std::nullopt),
        Make("ok", ~0ull, 0, std::nullopt, std::nullopt),
    };
    for (const Packet& p : cases) {
        std::string encoded = handover::Encode(p);
        EXPECT_EQ(encoded, StreamEncoded(p)) << p.command;
        Packet back;
        size_t used = 0;
        ASSERT_EQ(handover::Parse(encoded + "next", &back, &used), Parsed::kPacket);
        EXPECT_EQ(used, encoded.size());
        EXPECT_TRUE(Same(back, p)) << p.command;
    }
}

TEST(HandoverWire, PartialOversizedAndBrokenPacketsAreTold) {
    std::string whole = handover::Encode(Make("find", 0, 0, std::string("a"), std::nullopt));
    Packet p;
    size_t used = 0;
    for (size_t n : {size_t(0), size_t(3), size_t(4), whole.size() - 1}) {
        EXPECT_EQ(handover::Parse(whole.substr(0, n), &p, &used), Parsed::kIncomplete) << n;
    }
    EXPECT_EQ(handover::Parse(std::string("\x01\x00\x00\x01", 4), &p, &used), Parsed::kTooLarge);
    // A frame whose text claims more than the frame holds, and a command of odd length.
    std::string claims = std::string("\0\0\0\x08\0\0\0\x10", 8) + std::string(4, 'x');
    EXPECT_EQ(handover::Parse(claims, &p, &used), Parsed::kMalformed);
    EXPECT_EQ(used, 12u);
    std::string odd = std::string("\0\0\0\x05\0\0\0\x01x", 9);
    EXPECT_EQ(handover::Parse(odd, &p, &used), Parsed::kMalformed);
    // A command that is not ASCII matches no command.
    std::string wide = StreamEncoded(Make("fi\xc3\xa9", 0, 0, std::nullopt, std::nullopt));
    ASSERT_EQ(handover::Parse(wide, &p, &used), Parsed::kPacket);
    EXPECT_EQ(p.command, "?");
}

namespace {

// The socket this process publishes its windows on.
std::string OwnSocket() {
    return handover::MailboxFolder(platform::files::RuntimeFolder()) + "/" +
           std::to_string(::getpid());
}

// A raw connection to this process's published server.
class RawClient {
public:
    RawClient() {
        sockaddr_un addr = testing_support::LocalAddress(OwnSocket());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    void Send(std::string_view bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // The answers that arrive while the event loop runs for `ms`.
    std::vector<Packet> Answers(int ms) {
        QTest::qWait(ms);
        char buf[4096];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            in_.append(buf, static_cast<size_t>(n));
        }
        std::vector<Packet> out;
        Packet p;
        size_t used = 0;
        while (handover::Parse(in_, &p, &used) == Parsed::kPacket) {
            out.push_back(p);
            in_.erase(0, used);
        }
        return out;
    }
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string in_;
};

}  // namespace

TEST(HandoverServer, AnswersQuestionsSplitOrJoinedAndSkipsBrokenOnes) {
    testing_support::StartUpForm startUp;
    QWidget& form = startUp.form;
    QLineEdit* box = startUp.box;
    ASSERT_TRUE(platform::win::PublishWindows());
    struct stat st;
    std::string socket = OwnSocket();
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    RawClient client;
    ASSERT_TRUE(client.connected());
    std::string find = handover::Encode(
        Make("find", 0, 0, std::string("ThunderRT6FormDC"), std::string("StartUp")));
    // Split in the middle of the frame's count, then the rest.
    client.Send(find.substr(0, 2));
    EXPECT_TRUE(client.Answers(20).empty());
    client.Send(find.substr(2));
    std::vector<Packet> answers = client.Answers(50);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].command, "ok");
    EXPECT_EQ(answers[0].handle, reinterpret_cast<uint64_t>(platform::win::HandleOf(&form)));

    // A broken question, an unknown one and a text, in one write: the broken one goes unanswered.
    std::string broken = std::string("\0\0\0\x02zz", 6);
    std::string set =
        handover::Encode(Make("settext", reinterpret_cast<uint64_t>(platform::win::HandleOf(box)),
                              0, std::string("x.mp3"), std::nullopt));
    client.Send(broken + handover::Encode(Make("dance", 0, 0, std::nullopt, std::nullopt)) + set);
    answers = client.Answers(50);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].command, "unknown");
    EXPECT_EQ(answers[1].handle, 1u);
    EXPECT_EQ(box->text(), "x.mp3");

    // A frame claiming more than a packet may hold ends the connection.
    client.Send(std::string("\x7f\0\0\0", 4));
    EXPECT_TRUE(client.Answers(50).empty());
    EXPECT_TRUE(client.closed());
}

namespace {

// The soft limit of open files of this process, lowered (or raised) for a test.
class FileLimit {
public:
    explicit FileLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit changed = saved_;
        changed.rlim_cur = std::min(soft, saved_.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &changed);
    }
    ~FileLimit() { Restore(); }
    void Restore() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

// The lowest descriptor number free now.
int LowestFreeDescriptor() {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

// True when the server has closed this client's connection (nothing more will come).
bool ClosedByServer(int fd) {
    char c;
    return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// Connections that stay idle: `count` clients connected to this process's server.
std::vector<std::unique_ptr<RawClient>> IdleClients(int count) {
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < count; ++i) clients.push_back(std::make_unique<RawClient>());
    return clients;
}

std::string FindQuestion() {
    return handover::Encode(
        Make("find", 0, 0, std::string("ThunderRT6FormDC"), std::string("StartUp")));
}

// The server on the tests' manual clock, serving a start-up form.
class BoundedServer : public ::testing::Test {
protected:
    void SetUp() override {
        platform::win::UseManualTimers(true);
        ASSERT_TRUE(platform::win::PublishWindows());
    }
    void TearDown() override { platform::win::UseManualTimers(false); }
    // Lets the server take what waits for it.
    static void Serve() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }

    testing_support::StartUpForm startUp;
};

}  // namespace

TEST_F(BoundedServer, ManyIdleConnectionsAreBoundedTheOldestClosedFirst) {
    // Room for the clients' descriptors and the bounded server's, not for a server that takes
    // them all.
    constexpr int kClients = 150;
    FileLimit limit(
        static_cast<rlim_t>(LowestFreeDescriptor() + kClients + handover::kMaxConnections + 16));
    auto clients = IdleClients(kClients);
    for (auto& c : clients) ASSERT_TRUE(c->connected());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ClosedByServer(clients[kClients - handover::kMaxConnections - 1]->fd()); },
        5000));
    Serve();
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(ClosedByServer(clients[i]->fd()), i < kClients - handover::kMaxConnections) << i;
    }
    platform::win::ServerLoad load = platform::win::PublishedServerLoad();
    EXPECT_EQ(load.connections, handover::kMaxConnections);
    EXPECT_TRUE(load.accepting);
    // A question on a new connection is answered; the connection idle longest made room for it.
    RawClient asking;
    asking.Send(FindQuestion());
    std::vector<Packet> answers = asking.Answers(50);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].handle, reinterpret_cast<uint64_t>(HandleOf(&startUp.form)));
    EXPECT_TRUE(ClosedByServer(clients[kClients - handover::kMaxConnections]->fd()));
    EXPECT_EQ(platform::win::PublishedServerLoad().connections, handover::kMaxConnections);
}

TEST_F(BoundedServer, AConnectionIdleForTheWiresTimeoutIsClosed) {
    FileLimit limit(static_cast<rlim_t>(LowestFreeDescriptor() + 40));
    RawClient quiet, halfSaid, silent, busy;
    halfSaid.Send(FindQuestion().substr(0, 9));
    Serve();
    platform::win::AdvanceTimers(2000);
    // Activity keeps a connection: an answered question, and a connection new at 2000 ms.
    RawClient fresh;
    quiet.Send(FindQuestion());
    ASSERT_EQ(quiet.Answers(20).size(), 1u);
    platform::win::AdvanceTimers(handover::kTimeoutMs - 2000 - 1);
    EXPECT_FALSE(ClosedByServer(halfSaid.fd()));
    EXPECT_FALSE(ClosedByServer(silent.fd()));
    // A question that came while the server's thread was busy is answered, not closed.
    busy.Send(FindQuestion());
    platform::win::AdvanceTimers(1);
    EXPECT_TRUE(ClosedByServer(halfSaid.fd()));
    EXPECT_TRUE(ClosedByServer(silent.fd()));
    EXPECT_FALSE(ClosedByServer(quiet.fd()));
    EXPECT_FALSE(ClosedByServer(fresh.fd()));
    EXPECT_EQ(busy.Answers(0).size(), 1u);
    EXPECT_FALSE(ClosedByServer(busy.fd()));
    platform::win::AdvanceTimers(2000);
    EXPECT_TRUE(ClosedByServer(quiet.fd()));
    EXPECT_TRUE(ClosedByServer(fresh.fd()));
    EXPECT_FALSE(ClosedByServer(busy.fd()));
    platform::win::AdvanceTimers(1000);
    EXPECT_TRUE(ClosedByServer(busy.fd()));
    platform::win::ServerLoad load = platform::win::PublishedServerLoad();
    EXPECT_EQ(load.connections, 0);
    EXPECT_EQ(load.bytes, 0u);
}

TEST_F(BoundedServer, WhenTheSystemRefusesAConnectionTheServerStopsListeningForAWhile) {
    RawClient waiting;
    ASSERT_TRUE(waiting.connected());
    waiting.Send(FindQuestion());
    // Read once while descriptors are free: a checking build looks at a type the first time it
    // is used, and takes a descriptor for it.
    EXPECT_TRUE(platform::win::PublishedServerLoad().accepting);
    {
        // No descriptor is left for the connection.
        FileLimit limit(static_cast<rlim_t>(LowestFreeDescriptor()));
        Serve();
        EXPECT_FALSE(platform::win::PublishedServerLoad().accepting);
        // The listening socket, still readable, wakes nobody: the server is not asked again.
        Serve();
        EXPECT_EQ(platform::win::PublishedServerLoad().connections, 0);
        platform::win::AdvanceTimers(handover::kFirstBackOffMs - 1);
        EXPECT_FALSE(platform::win::PublishedServerLoad().accepting);
        platform::win::AdvanceTimers(1);
        EXPECT_TRUE(platform::win::PublishedServerLoad().accepting);
        // Refused again: it waits twice as long.
        Serve();
        EXPECT_FALSE(platform::win::PublishedServerLoad().accepting);
        platform::win::AdvanceTimers(2 * handover::kFirstBackOffMs - 1);
        EXPECT_FALSE(platform::win::PublishedServerLoad().accepting);
    }
    platform::win::AdvanceTimers(1);
    EXPECT_TRUE(platform::win::PublishedServerLoad().accepting);
    // With descriptors free again, the connection that waited in line is served.
    std::vector<Packet> answers = waiting.Answers(50);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].handle, reinterpret_cast<uint64_t>(HandleOf(&startUp.form)));
}

TEST_F(BoundedServer, TheBytesHeldForAllConnectionsTogetherAreBounded) {
    FileLimit limit(static_cast<rlim_t>(LowestFreeDescriptor() + 40));
    // Three peers each send most of a frame of the largest size, and never the rest.
    constexpr size_t kEach = 12u << 20;
    std::string head("\x01\x00\x00\x00", 4);  // a body of kMaxPacket bytes
    auto clients = IdleClients(3);
    std::string chunk(64 << 10, 'x');
    size_t peak = 0;
    for (auto& c : clients) {
        ::fcntl(c->fd(), F_SETFL, O_NONBLOCK);
        c->Send(head);
        size_t sent = 0;
        while (sent < kEach && !ClosedByServer(c->fd())) {
            ssize_t n =
                ::send(c->fd(), chunk.data(), std::min(chunk.size(), kEach - sent), MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<size_t>(n);
            if (n < 0 && errno != EAGAIN) break;
            QCoreApplication::processEvents();
            peak = std::max(peak, platform::win::PublishedServerLoad().bytes);
        }
    }
    Serve();
    peak = std::max(peak, platform::win::PublishedServerLoad().bytes);
    EXPECT_LE(peak, handover::kMaxBuffered);
    int closed = 0;
    for (auto& c : clients) closed += ClosedByServer(c->fd());
    EXPECT_GE(closed, 1);
    EXPECT_LE(platform::win::PublishedServerLoad().bytes, handover::kMaxBuffered);
    // A question still fits beside what is held.
    RawClient asking;
    asking.Send(FindQuestion());
    EXPECT_EQ(asking.Answers(50).size(), 1u);
}

TEST_F(BoundedServer, PeersSendingFramesOfTheLargestSizeTakeNoMoreMemoryThanTheBound) {
    // Forty peers each send the count of a frame of the largest size, then all of it but its
    // last byte, a piece from each in turn.
    constexpr int kPeers = 40;
    // Room for both ends of every connection.
    FileLimit limit(static_cast<rlim_t>(LowestFreeDescriptor() + 2 * kPeers + 16));
    std::string head("\x01\x00\x00\x00", 4);  // a body of kMaxPacket bytes
    std::string chunk(64 << 10, 'x');
    auto peers = IdleClients(kPeers);
    std::vector<size_t> left(kPeers, handover::kMaxPacket - 1);
    for (auto& p : peers) ::fcntl(p->fd(), F_SETFL, O_NONBLOCK);
    Serve();
    heap::Reset();
    const size_t before = heap::live;
    for (auto& p : peers) p->Send(head);
    Serve();
    // A frame is held whole from its count on, or refused at once: the bound has room for two.
    const int kept = static_cast<int>(handover::kMaxBuffered / (handover::kMaxPacket + 4));
    int open = 0;
    for (auto& p : peers) open += !ClosedByServer(p->fd());
    EXPECT_EQ(open, kept);
    EXPECT_EQ(platform::win::PublishedServerLoad().bytes, kept * (handover::kMaxPacket + 4));
    for (bool sending = true; sending;) {
        sending = false;
        for (int i = 0; i < kPeers; ++i) {
            if (!left[i] || ClosedByServer(peers[i]->fd())) continue;
            ssize_t n =
                ::send(peers[i]->fd(), chunk.data(), std::min(chunk.size(), left[i]), MSG_NOSIGNAL);
            if (n > 0) left[i] -= static_cast<size_t>(n);
            if (n < 0 && errno != EAGAIN) left[i] = 0;
            sending = true;
        }
        QCoreApplication::processEvents();
    }
    Serve();
    const size_t peak = heap::peak - before;
    std::printf("held at most %.1f MiB for a bound of %.1f MiB\n", peak / 1048576.0,
                handover::kMaxBuffered / 1048576.0);
    EXPECT_LE(peak, handover::kMaxBuffered + (1u << 20));
    EXPECT_LE(platform::win::PublishedServerLoad().bytes, handover::kMaxBuffered);
    // A question still finds room.
    RawClient asking;
    asking.Send(FindQuestion());
    EXPECT_EQ(asking.Answers(50).size(), 1u);
}
