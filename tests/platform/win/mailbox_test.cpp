/*
 * Tests for finding windows by class and title and sending them text with SendMessageA, first
 * inside this process through a start-up form, then across processes through a peer program that
 * reports on its standard output what it received. StartPeer must run before FindMailbox, because
 * the peer prints "ready" only once its windows are published. The later tests look at the socket
 * files kept per process id under the runtime folder's "kesto-windows" folder: a flood of idle
 * connections to one of them, the removal of stale ones, and a fallback folder owned by another
 * user that is refused.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files/files.h"
#include "platform/win/handover.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "tests/platform/win/startup_form.h"
#include "tests/support/socket_listener.h"
#include "tests/support/test_support.h"

namespace {

// Sends the text as WM_SETTEXT with a wParam of 256 and returns the result as a string, so the
// tests compare "1" for a delivered text and "0" for one that reached no window.
std::string Send(HWND box, const char* text) {
    return std::to_string(SendMessageA(box, WM_SETTEXT, 256, reinterpret_cast<LPARAM>(text)));
}

// Starts the peer and waits until it is ready.
void StartPeer(QProcess& peer) {
    peer.start(KESTO_MAILBOX_PEER, {});
    ASSERT_TRUE(peer.waitForStarted(5000));
    // The peer prints "ready" only after PublishWindows succeeded, so once this line is read its
    // windows can be found by a lookup.
    ASSERT_TRUE(peer.waitForReadyRead(10000));
    ASSERT_EQ(peer.readLine().trimmed(), "ready");
}

// The start-up form of another process and its text box, found as a later start finds them.
void FindMailbox(HWND* form, HWND* box) {
    *form = FindWindowA("ThunderRT6FormDC", "StartUp");
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // end the test as well.
    ASSERT_NE(*form, nullptr);
    *box = FindWindowExA(*form, nullptr, "ThunderRT6TextBox", nullptr);
    ASSERT_NE(*box, nullptr);
}

}  // namespace

TEST(Mailbox, FindsAndFillsAWindowOfThisProcess) {
    testing_support::StartUpForm startUp;
    QWidget& form = startUp.form;
    QLineEdit* box = startUp.box;
    HWND h = FindWindowA("ThunderRT6FormDC", "StartUp");  // titles match without regard to case
    ASSERT_EQ(h, platform::win::HandleOf(&form));
    // A title or a class that differs from the form's finds nothing.
    EXPECT_EQ(FindWindowA("ThunderRT6FormDC", "Miralo"), nullptr);
    EXPECT_EQ(FindWindowA("OtherClass", "Startup"), nullptr);
    HWND t = FindWindowExA(h, nullptr, "ThunderRT6TextBox", nullptr);
    ASSERT_EQ(t, platform::win::HandleOf(box));
    EXPECT_EQ(Send(t, "/music/a b.mp3"), "1");
    EXPECT_EQ(box->text(), "/music/a b.mp3");
    // With 8 bytes, WM_GETTEXT copies 7 characters and a terminating zero and returns 7, so the
    // text is cut to "/music/".
    char buf[8];
    EXPECT_EQ(SendMessageA(t, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 7);
    EXPECT_STREQ(buf, "/music/");
    EXPECT_EQ(SendMessageA(nullptr, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
}

TEST(Mailbox, ReachesTheWindowOfAnotherProcessAndWaitsForTheDelivery) {
    QProcess peer;
    ASSERT_NO_FATAL_FAILURE(StartPeer(peer));
    HWND h, t;
    ASSERT_NO_FATAL_FAILURE(FindMailbox(&h, &t));
    EXPECT_EQ(Send(t, "/music/first.mp3"), "1");
    // Synchronous: the peer has handled the text when the send returns.
    ASSERT_TRUE(peer.waitForReadyRead(5000));
    EXPECT_EQ(peer.readLine().trimmed(), "got:/music/first.mp3");
    char title[64];
    // The count is the text's length without its zero: "/music/first.mp3" has 16 characters.
    EXPECT_EQ(SendMessageA(t, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)), 16);
    EXPECT_STREQ(title, "/music/first.mp3");
    HWND list = FindWindowExA(h, nullptr, "ThunderRT6ListBox", nullptr);
    ASSERT_NE(list, nullptr);
    // The two items the peer added to its list; "second title" at index 1 has 12 characters, and
    // index 2 lies past the end, so it gives LB_ERR.
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 1, 0), 12);
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(title)), 12);
    EXPECT_STREQ(title, "second title");
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(title)), LB_ERR);
    EXPECT_EQ(Send(t, "quit"), "1");
    EXPECT_TRUE(peer.waitForFinished(5000));
    EXPECT_EQ(peer.exitCode(), 0);
    // Its window is gone with it.
    EXPECT_EQ(FindWindowA("ThunderRT6FormDC", "StartUp"), nullptr);
    // After the peer has ended, the handle found earlier takes no text and the send answers 0.
    EXPECT_EQ(Send(t, "late"), "0");
}

TEST(Mailbox, AProcessHoldingMoreIdleConnectionsThanItsFileLimitStillAnswers) {
    // The usual limit of open files for the peer, and more idle connections than it allows.
    QProcess peer;
    // The modifier runs in the child before the peer starts, so the peer keeps 1024 open files
    // whatever this process has.
    peer.setChildProcessModifier([] {
        rlimit usual{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &usual);
    });
    ASSERT_NO_FATAL_FAILURE(StartPeer(peer));
    rlimit own;
    ::getrlimit(RLIMIT_NOFILE, &own);
    // The limit is raised to at most 4096 so that this process can hold its 1100 sockets; below
    // 2048 the test is skipped.
    rlimit raised{std::min<rlim_t>(own.rlim_max, 4096), own.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    if (raised.rlim_cur < 2048) GTEST_SKIP() << "this process may not open enough files";

    std::string socket =
        platform::files::RuntimeFolder() + "/kesto-windows/" + std::to_string(peer.processId());
    sockaddr_un addr = testing_support::LocalAddress(socket);
    std::vector<int> idle;
    for (int i = 0; i < 1100; ++i) {
        // Non-blocking, so a connect to a full backlog fails with EAGAIN instead of waiting; it is
        // then retried every 2 ms, up to 1000 times. Any other result ends the retries, and the
        // descriptor is kept either way so that it is closed at the end.
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        // A full backlog waits for the peer a little.
        for (int tries = 0; tries < 1000; ++tries) {
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ||
                errno != EAGAIN) {
                break;
            }
            ::usleep(2000);
        }
    }
    HWND h, t;
    ASSERT_NO_FATAL_FAILURE(FindMailbox(&h, &t));
    EXPECT_EQ(Send(t, "load"), "1");
    ASSERT_TRUE(peer.waitForReadyRead(5000));
    EXPECT_EQ(peer.readLine().trimmed(), "got:load");
    // The figures line may arrive after the line that echoes the text, so it is waited for on its
    // own.
    if (!peer.canReadLine()) peer.waitForReadyRead(5000);
    QString load = QString::fromUtf8(peer.readLine().trimmed());
    // mid(5) drops "load:", so "load:512 0 1" splits into "512", "0" and "1".
    QStringList figures = load.mid(5).split(' ');
    ASSERT_TRUE(load.startsWith("load:") && figures.size() == 3) << load.toStdString();
    EXPECT_LE(figures[0].toInt(), platform::win::handover::kMaxConnections);
    EXPECT_EQ(figures[2], "1");  // still listening
    EXPECT_EQ(Send(t, "quit"), "1");
    EXPECT_TRUE(peer.waitForFinished(5000));
    for (int fd : idle) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &own);
}

// Binding creates the socket file, and closing the socket leaves it on disk, just as a process
// that ended without cleaning up would.
TEST(Mailbox, SocketsOfEndedProcessesAreRemoved) {
    std::string folder = platform::files::RuntimeFolder() + "/kesto-windows";
    std::filesystem::create_directories(folder);
    // A process id that no process has: the highest one the kernel never hands out.
    std::string stale = folder + "/4194304";
    // The socket file a crashed process leaves behind.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zeroed and at most sun_path's size minus one is copied, so the path always ends with
    // a zero.
    std::strncpy(addr.sun_path, stale.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(stale));
    EXPECT_EQ(FindWindowA("ThunderRT6FormDC", "Nobody"), nullptr);
    // A lookup for a title that no window has is enough to remove the stale socket file.
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST(Mailbox, ARunTimeFolderOfAnotherUserIsNeitherAskedNorUsed) {
    // Another user made the fallback folder first and listens there as if it were a player.
    testing_support::TempDir tmp;
    // With XDG_RUNTIME_DIR unset, the runtime folder falls back to one under TMPDIR named after
    // this user's id, where the trap folder is made.
    testing_support::ScopedEnv tmpdir("TMPDIR", tmp.path());
    testing_support::ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    std::string trap = tmp / ("kesto-" + std::to_string(::getuid()));
    std::filesystem::create_directories(trap + "/kesto-windows");
    testing_support::SocketListener listener(trap + "/kesto-windows/1");
    ASSERT_TRUE(listener.Listening());
    for (const auto& p : {trap, trap + "/kesto-windows", trap + "/kesto-windows/1"}) {
        ::chmod(p.c_str(), 0777);
        // Each path is handed to user 4242, so that folder, subfolder and socket all belong to
        // someone else.
        ASSERT_EQ(::chown(p.c_str(), 4242, 4242), 0);
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(FindWindowA("ThunderRT6FormDC", "StartUp"), nullptr);
    // Both the lookup and the publishing refuse the folder, and the warning names its owner.
    EXPECT_FALSE(platform::win::PublishWindows());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("belongs to user 4242"), std::string::npos) << said;
    // Pending events are handled first, so a connection made during the calls above would show;
    // none does, even after waiting 100 ms.
    QCoreApplication::processEvents();
    EXPECT_FALSE(listener.Connected());
    EXPECT_FALSE(listener.Connected(100));
    // The folder still holds only the listener's socket: nothing was created in it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(trap + "/kesto-windows"),
                            std::filesystem::directory_iterator()),
              1);
}
