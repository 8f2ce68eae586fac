/*
 * Tests the registry functions and the program-setting calls, which keep every root key in one
 * text store file. The Registry fixture gives each test its own store by pointing KESTO_REGISTRY
 * into a temporary folder, and its helpers set string values with an explicit length and read
 * values with a size-then-data pair of calls. Tests cover keys and values named without regard to
 * case, enumeration, deletion, handles of deleted keys, malformed stores and their error lines,
 * where the store lives, depth limits and changes made by other processes. The WriteBehind fixture
 * turns on delayed writing with a clock the test advances, and starts a separate writer program as
 * the other process.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// dir is declared before store because store's initializer uses dir's path.
class Registry : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv store{"KESTO_REGISTRY", dir / "reg/registry.reg"};

    // Store gives the store's raw text for checks of its format.
    std::string Store() { return ReadFile(dir / "reg/registry.reg"); }

    // The length is passed as given, so the caller decides whether the terminating NUL is stored:
    // "x" with 2 stores it, "abcdef" with 3 stores "abc".
    static LONG SetSz(HKEY key, const char* name, const std::string& value, DWORD length) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              length);
    }
    // A first call with no buffer asks only for the size and type; a second, with a buffer of that
    // size, reads the data. Any failure of the first call gives "<missing>", and *type is set only
    // when the value exists.
    static std::string Query(HKEY key, const char* name, DWORD* type = nullptr) {
        DWORD size = 0, t = 0;
        if (RegQueryValueExA(key, name, nullptr, &t, nullptr, &size) != ERROR_SUCCESS) {
            return "<missing>";
        }
        std::string data(size, '\0');
        EXPECT_EQ(
            RegQueryValueExA(key, name, nullptr, &t, reinterpret_cast<LPBYTE>(data.data()), &size),
            ERROR_SUCCESS);
        if (type) *type = t;
        return data;
    }
};

}  // namespace

// Creating ".mp3\\ShellNew" makes both keys; the open in other case finds the same key,
// enumeration gives the spelling first used, index 1 is past the only subkey, and the same path
// under another root does not exist.
TEST_F(Registry, CreatesEveryKeyOfAPathAndOpensItAgainWithoutRegardToCase) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, ".mp3\\ShellNew", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    HKEY again;
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, ".MP3\\shellnew", &again), ERROR_SUCCESS);
    RegCloseKey(again);
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, ".mp3", &again), ERROR_SUCCESS);
    char name[32];
    EXPECT_EQ(RegEnumKeyA(again, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "ShellNew");  // the spelling it was created with
    EXPECT_EQ(RegEnumKeyA(again, 1, name, sizeof name), ERROR_NO_MORE_ITEMS);
    RegCloseKey(again);
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, ".wav", &again), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, ".mp3", &again), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, StoresValuesOfEachTypeAsGiven) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Test", &key), ERROR_SUCCESS);
    // REG_SZ keeps exactly the length the caller gives, NUL or not.
    EXPECT_EQ(SetSz(key, "", "MP3 Audio File", 15), ERROR_SUCCESS);
    EXPECT_EQ(SetSz(key, "cut", "abcdef", 3), ERROR_SUCCESS);
    // A quote, a backslash, a newline and a 0x01 byte in the data, and quotes in the name, all
    // come back as given.
    std::string odd("quote\" back\\ line\nend\x01", 23);
    EXPECT_EQ(SetSz(key, "odd \"name\"", odd, 23), ERROR_SUCCESS);
    // The DWORD comes back as its four bytes in memory order, low byte first here: 91 21 02 00.
    DWORD dw = 0x22191;
    EXPECT_EQ(RegSetValueExA(key, "MiscStatus", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dw), 4),
              ERROR_SUCCESS);
    const BYTE bin[] = {0, 1, 0xfe, 0xff};
    EXPECT_EQ(RegSetValueExA(key, "bin", 0, REG_BINARY, bin, 4), ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\test", &key), ERROR_SUCCESS);
    DWORD type = 0;
    // A null name reads the same default value as "".
    EXPECT_EQ(Query(key, nullptr, &type), std::string("MP3 Audio File\0", 15));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(Query(key, "CUT"), "abc");
    EXPECT_EQ(Query(key, "odd \"NAME\""), odd);
    EXPECT_EQ(Query(key, "miscstatus", &type), std::string("\x91\x21\x02\x00", 4));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(Query(key, "bin", &type), std::string("\x00\x01\xfe\xff", 4));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(Query(key, "none"), "<missing>");

    // A buffer too small is told the size.
    char small[4];
    // The buffer of 4 is too small for 15 bytes: ERROR_MORE_DATA, with size set to the 15 needed.
    DWORD size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<LPBYTE>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 15u);
    RegCloseKey(key);

    // The store is text a person can read.
    std::string text = Store();
    // In the text the default value is written as @, the NUL of a string as \x00, and a DWORD as
    // eight hex digits; the key's path keeps the spelling it was created with.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Test]"), std::string::npos) << text;
    EXPECT_NE(text.find("@=sz:\"MP3 Audio File\\x00\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"MiscStatus\"=dword:00022191"), std::string::npos) << text;
}

// A second set under another spelling of the name replaces the value; deleting under a third
// spelling works, and a second delete finds nothing.
TEST_F(Registry, ReplacesAndDeletesValues) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "k", &key), ERROR_SUCCESS);
    SetSz(key, "Value", "one", 4);
    SetSz(key, "VALUE", "two", 4);
    EXPECT_EQ(Query(key, "value"), std::string("two\0", 4));
    EXPECT_EQ(RegDeleteValueA(key, "vAlUe"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "value"), "<missing>");
    EXPECT_EQ(RegDeleteValueA(key, "value"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// A key with a subkey cannot be deleted with RegDeleteKeyA; once its only subkey is gone it can.
// RegDeleteTreeA removes a key and everything under it, so neither A\\B nor A remains.
TEST_F(Registry, DeletesKeysWithoutSubkeysOrWholeTrees) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "clsid\\{x}\\inprocserver32"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}", &key), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "A\\B\\C", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "a"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "A\\B", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "A"), ERROR_FILE_NOT_FOUND);
}

// A handle kept after its key was deleted fails with ERROR_KEY_DELETED; once closed, a second
// close and any use fail with ERROR_INVALID_HANDLE.
TEST_F(Registry, AHandleOfADeletedKeyFailsAndABadHandleIsRefused) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "gone", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "gone"), ERROR_SUCCESS);
    EXPECT_EQ(SetSz(key, "v", "x", 2), ERROR_KEY_DELETED);
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetSz(key, "v", "x", 2), ERROR_INVALID_HANDLE);
}

// Subkeys created as zeta, Alpha, beta come back as Alpha, beta, zeta. A buffer of 3 cannot hold
// "Alpha" and its terminator, giving ERROR_MORE_DATA.
TEST_F(Registry, EnumeratesSubkeysInOrderOfTheirNames) {
    for (const char* name : {"zeta", "Alpha", "beta"}) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, (std::string("list\\") + name).c_str(), &key),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    HKEY list;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "list", &list), ERROR_SUCCESS);
    std::string seen;
    char name[16];
    for (DWORD i = 0; RegEnumKeyA(list, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
        seen += name;
        seen += ' ';
    }
    EXPECT_EQ(seen, "Alpha beta zeta ");
    EXPECT_EQ(RegEnumKeyA(list, 0, name, 3), ERROR_MORE_DATA);
    RegCloseKey(list);
}

// Two forked children each write 60 values at the same time into a key of their own in the same
// store file; a child exits with 1 if any call failed, and _exit skips the test framework's
// shutdown in the child. The parent then must find all 120 values, so neither child's write left
// out the other's changes.
TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kPerProcess = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            int failures = 0;
            for (int i = 0; i < kPerProcess; ++i) {
                HKEY key;
                std::string path = "race\\p" + std::to_string(c);
                if (RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &key) != ERROR_SUCCESS) {
                    ++failures;
                    continue;
                }
                std::string name = "v" + std::to_string(i);
                // The length counts the NUL, so each value is stored as its name plus '\0', as the
                // parent's check expects.
                failures += SetSz(key, name.c_str(), name, static_cast<DWORD>(name.size() + 1)) !=
                            ERROR_SUCCESS;
                RegCloseKey(key);
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int c = 0; c < 2; ++c) {
        HKEY key;
        ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, ("race\\p" + std::to_string(c)).c_str(), &key),
                  ERROR_SUCCESS);
        for (int i = 0; i < kPerProcess; ++i) {
            std::string name = "v" + std::to_string(i);
            EXPECT_EQ(Query(key, name.c_str()), name + std::string(1, '\0'));
        }
        RegCloseKey(key);
    }
}

// The second line is neither a key nor a value. Every call then fails with ERROR_BADDB and stderr
// names that line; SaveSetting throws RegistryError, GetSetting returns its default, and the file
// keeps its bytes.
TEST_F(Registry, AnUnreadableStoreIsReportedAndNeverOverwritten) {
    const std::string broken = "[HKEY_CURRENT_USER\\x]\nthis is not a value\n";
    WriteFile(dir / "reg/registry.reg", broken);
    HKEY key;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "y", &key), ERROR_BADDB);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "x", &key), ERROR_BADDB);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_THROW(SaveSetting("Kesto", "Opacity", "p", "50"), platform::registry::RegistryError);
    EXPECT_EQ(GetSetting("Kesto", "Opacity", "p", "100"), "100");
    EXPECT_EQ(Store(), broken);
}

// 4294967296 is one more than the largest DWORD, so both type numbers are refused; stderr is
// captured only to keep it out of the test output.
TEST_F(Registry, AValueTypeBeyondADwordMakesTheStoreUnreadable) {
    for (const char* type : {"4294967296", "99999999999999999999999"}) {
        const std::string broken =
            std::string("[HKEY_CURRENT_USER\\x]\n\"v\"=hex(") + type + "):01\n";
        WriteFile(dir / "reg/registry.reg", broken);
        HKEY key;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "x", &key), ERROR_BADDB) << type;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Store(), broken);
    }
}

// SaveSetting and GetSetting keep a value under HKEY_CURRENT_USER\\Software\\VB and VBA Program
// Settings\\<app>\\<section>, every part matched without regard to case, stored as REG_SZ with its
// NUL.
TEST_F(Registry, ProgramSettingsLiveUnderTheRunTimesKey) {
    EXPECT_EQ(GetSetting("Kesto", "Opacity", "p", "100"), "100");
    SaveSetting("Kesto", "Opacity", "p", "75");
    EXPECT_EQ(GetSetting("kesto", "opacity", "P", "100"), "75");
    SaveSetting("A", "0", "RunCount", "1");
    EXPECT_EQ(GetSetting("A", "0", "Runcount"), "1");
    HKEY key;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER,
                          "Software\\VB and VBA Program Settings\\Kesto\\Opacity", &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(Query(key, "p", &type), std::string("75\0", 3));
    EXPECT_EQ(type, REG_SZ);
    RegCloseKey(key);
}

// Without KESTO_REGISTRY the store is kesto/registry.reg under XDG_CONFIG_HOME when that is set,
// else under $HOME/.config; the first write runs with XDG_CONFIG_HOME set inside the block, the
// second with it unset.
TEST(RegistryStore, LivesInTheUsersConfigurationFolderUnlessTheVariableNamesAFile) {
    TempDir home;
    ScopedEnv noFile("KESTO_REGISTRY", std::nullopt);
    ScopedEnv homeVar("HOME", home.path());
    HKEY key = nullptr;
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", home / "xdg");
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\InXdg", &key), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_NE(ReadFile(home / "xdg/kesto/registry.reg").find("InXdg"), std::string::npos);
    }
    ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\InHome", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_NE(ReadFile(home / ".config/kesto/registry.reg").find("InHome"), std::string::npos);
}

// Each case is a store with one bad line and the reason stderr must give with its line number: a
// type past a DWORD, a DWORD not of eight digits, a lone hex digit, an unclosed string, text after
// a string, an unknown escape, an unknown type, a value before any key, an unclosed key line and
// an unknown or empty root.
TEST_F(Registry, EveryMalformedLineMakesTheStoreUnreadableWithItsLineNumber) {
    const std::string key = "[HKEY_CURRENT_USER\\Software]\n";
    struct Case {
        std::string text;
        const char* why;
    } cases[] = {
        {key + "\"v\"=hex(99999999999999999999):00\n", "line 2: not a value of a key"},
        {key + "\"v\"=hex(4294967296):00\n", "line 2: not a value of a key"},
        {key + "\"v\"=dword:1234\n", "line 2: not a value of a key"},
        {key + "\"v\"=hex:1\n", "line 2: not a value of a key"},
        {key + "\"v\"=sz:\"open\n", "line 2: not a value of a key"},
        {key + "\"v\"=sz:\"a\"junk\n", "line 2: not a value of a key"},
        {key + "\"v\"=sz:\"\\q\"\n", "line 2: not a value of a key"},
        {key + "\"v\"=wat:1\n", "line 2: not a value of a key"},
        {"\"v\"=sz:\"before any key\"\n", "line 1: not a value of a key"},
        {key + "\n[HKEY_CURRENT_USER\\x\n", "line 3: a key line must end in ']'"},
        {"[HKEY_NOWHERE\\x]\n", "line 1: unknown root key"},
        {"[]\n", "line 1: unknown root key"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each in a store of its own: a reason is said once for each store.
        std::string store = dir / ("broken" + std::to_string(n++) + ".reg");
        ScopedEnv env("KESTO_REGISTRY", store);
        WriteFile(store, c.text);
        HKEY h;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", &h), ERROR_BADDB) << c.text;
        EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Other", &h), ERROR_BADDB) << c.text;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot be read (" + std::string(c.why) + ")"), std::string::npos)
            << c.text << said;
        // The bad store is never rewritten.
        EXPECT_EQ(ReadFile(store), c.text);
    }
}

// "Deep" and 511 more "\\k" make a path 512 keys deep, which is accepted; one more level gives
// ERROR_INVALID_PARAMETER.
TEST_F(Registry, KeysLieAtMostFiveHundredTwelveLevelsDeep) {
    std::string path = "Deep";
    for (int i = 1; i < 512; ++i) path += "\\k";
    HKEY h;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &h), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(h, "v", "bottom", 7), ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, (path + "\\one too many").c_str(), &h),
              ERROR_INVALID_PARAMETER);
    // The store written with it reads back.
    WriteFile(dir / "copy.reg", Store());
    // The copy of the store written at that depth, read through KESTO_REGISTRY as a new store,
    // still finds the bottom value.
    ScopedEnv copy("KESTO_REGISTRY", dir / "copy.reg");
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, path.c_str(), &h), ERROR_SUCCESS);
    EXPECT_EQ(Query(h, "v"), std::string("bottom\0", 7));
    RegCloseKey(h);

    // A store with a key 50,000 levels deep is refused, quickly and without a crash.
    std::string deep = "[HKEY_CURRENT_USER";
    for (int i = 0; i < 50000; ++i) deep += "\\k";
    deep += "]\n\"v\"=dword:00000001\n";
    WriteFile(dir / "deep.reg", deep);
    ScopedEnv hostile("KESTO_REGISTRY", dir / "deep.reg");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software", &h), ERROR_BADDB);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("line 1: a key more than 512 levels deep"),
        std::string::npos);
    EXPECT_EQ(ReadFile(dir / "deep.reg"), deep);
}

// A child process writes through the handle it inherited, then the text is edited in place; each
// change must be seen by the parent's next query.
TEST_F(Registry, AStoreChangedSinceItWasReadIsReadAgain) {
    HKEY h;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Kept", &h), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(h, "v", "one", 4), ERROR_SUCCESS);
    EXPECT_EQ(Query(h, "v"), std::string("one\0", 4));
    // Another process writes.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(SetSz(h, "v", "two", 4) == ERROR_SUCCESS ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Query(h, "v"), std::string("two\0", 4));
    // A person edits the file in place: same inode, same size, even the old modification time.
    std::string path = dir / "reg/registry.reg";
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string text = Store();
    // "\"two" becomes "\"six", the same length, so the size stays.
    text.replace(text.find("\"two"), 4, "\"six");
    {
        // "r+" opens without truncating, keeping the inode.
        std::FILE* f = std::fopen(path.c_str(), "r+");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // The old modification time is put back, so only the change time and the content differ.
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(Query(h, "v"), std::string("six\0", 4));
    RegCloseKey(h);
}

namespace {

// Write-behind on for a test, on a clock that moves only when the test moves it; off (which
// waits for the worker) at its end.
class WriteBehind : public Registry {
protected:
    // The manual clock is chosen before write-behind is turned on; TearDown turns write-behind
    // off, which waits for the worker, before the clock goes back to normal.
    void SetUp() override {
        platform::registry::UseManualWriteBehindClock(true);
        platform::registry::SetWriteBehind(true);
    }
    void TearDown() override {
        platform::registry::SetWriteBehind(false);
        platform::registry::UseManualWriteBehindClock(false);
    }

    // The program setting A\0\<name> as the store file holds it ("" when it holds none).
    std::string Stored(const std::string& name = "RunCount") {
        // The first "name"=sz:" in the store is taken, and the text up to its \x00 escape is
        // returned.
        std::string text = Store();
        std::string head = "\"" + name + "\"=sz:\"";
        size_t at = text.find(head);
        if (at == std::string::npos) return "";
        at += head.size();
        return text.substr(at, text.find("\\x00", at) - at);
    }

    // True when another process could take the store's lock now: a lock of its own, which
    // conflicts with every other holder's.
    bool AnotherCanLock() {
        // flock locks belong to the open file description, so a fresh open conflicts even with a
        // lock this process holds; LOCK_NB makes the try return at once, and closing the
        // descriptor drops any lock taken here.
        int fd =
            ::open((dir / "reg/registry.reg.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return free;
    }

    // Starts the writer program (another process) with these arguments; its output is read from
    // *out when `out` is given.
    static pid_t StartWriter(const std::vector<std::string>& args, std::FILE** out = nullptr) {
        // KESTO_REGISTRY_WRITER names the writer program; argv points into `all`, which lives
        // until execv, and the child inherits the environment, so it uses the same store.
        std::vector<std::string> all{KESTO_REGISTRY_WRITER};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int pipeFds[2] = {-1, -1};
        // O_CLOEXEC closes the pipe's ends across execv, but dup2 makes a copy on stdout without
        // that flag, so the writer keeps its output.
        if (out && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
        pid_t pid = ::fork();
        if (pid == 0) {
            if (out) ::dup2(pipeFds[1], 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // The parent closes its copy of the write end so reads see end of file once the writer
        // exits.
        if (out) {
            ::close(pipeFds[1]);
            *out = ::fdopen(pipeFds[0], "r");
        }
        return pid;
    }
    // Runs the writer program to its end: its exit status.
    static int RunWriter(const std::vector<std::string>& args) {
        // -1 when the writer could not be started or waited for, or ended by a signal; otherwise
        // its exit code.
        pid_t pid = StartWriter(args);
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

TEST_F(WriteBehind, AChangeIsReadHereAtOnceAndGoesOutWithThoseMadeWithinAGroupAfterIt) {
    // The group is counted from the first waiting change: the saves at 0 ms and at 60 ms both wait
    // through kGroup - 1 ms with the lock free, and go out together as "2" at kGroup ms.
    // ReformatStore returning the text unchanged shows the file was written in its normal form.
    constexpr int kGroup = platform::registry::kWriteBehindGroupMs;
    SaveSetting("A", "0", "RunCount", "1");
    EXPECT_EQ(GetSetting("A", "0", "RunCount"), "1");
    platform::registry::AdvanceWriteBehindClock(60);
    SaveSetting("A", "0", "RunCount", "2");
    platform::registry::AdvanceWriteBehindClock(kGroup - 61);
    EXPECT_EQ(Stored(), "");  // nothing has gone out yet
    EXPECT_TRUE(AnotherCanLock());
    platform::registry::AdvanceWriteBehindClock(1);
    EXPECT_EQ(Stored(), "2");
    EXPECT_EQ(platform::registry::ReformatStore(Store()), Store());

    // A steady stream, a change every 20 ms: one replacement a group, never more than a group
    // behind, the lock free between them.
    int replacements = 0;
    // Fifty changes 20 ms apart span 1000 ms, so 1000 / kGroup replacements are expected; with a
    // group of 100 ms, say, five changes fall in each group and the stored value may trail the
    // latest by at most four.
    std::string last = Store();
    for (int i = 3; i <= 52; ++i) {
        SaveSetting("A", "0", "RunCount", std::to_string(i));
        EXPECT_EQ(GetSetting("A", "0", "RunCount"), std::to_string(i));
        platform::registry::AdvanceWriteBehindClock(20);
        if (Store() != last) {
            ++replacements;
            last = Store();
        }
        EXPECT_GE(std::atoi(Stored().c_str()), i - (kGroup / 20 - 1)) << i;
        EXPECT_TRUE(AnotherCanLock()) << i;
    }
    EXPECT_EQ(replacements, 50 * 20 / kGroup);
    EXPECT_EQ(Stored(), "52");
}

// Two changes wait, one of them the deletion of Gone; the writer, run as another process, takes
// the lock and writes Other while they wait.
TEST_F(WriteBehind, AnotherProcessWritesWhileChangesWaitAndBothAreKept) {
    SaveSetting("A", "0", "RunCount", "1");
    SaveSetting("A", "0", "Gone", "soon");
    HKEY key;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\VB and VBA Program Settings\\A\\0", &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(key, "Gone"), ERROR_SUCCESS);
    RegCloseKey(key);
    // The other process takes the lock at once, though this one's changes wait.
    ASSERT_EQ(RunWriter({"set", "Other", "x"}), 0);
    EXPECT_EQ(Stored("Other"), "x");
    EXPECT_EQ(Stored(), "");
    // This process reads the other's change, with its own made again on it.
    EXPECT_EQ(GetSetting("A", "0", "Other"), "x");
    EXPECT_EQ(GetSetting("A", "0", "RunCount"), "1");
    EXPECT_EQ(GetSetting("A", "0", "Gone", "none"), "none");
    // After a group all three are in the file together.
    platform::registry::AdvanceWriteBehindClock(platform::registry::kWriteBehindGroupMs);
    EXPECT_EQ(Stored("Other"), "x");
    EXPECT_EQ(Stored(), "1");
    EXPECT_EQ(Stored("Gone"), "");
    // Flush sends what waits at once.
    SaveSetting("A", "0", "RunCount", "2");
    platform::registry::Flush();
    EXPECT_EQ(Stored(), "2");
}

// Each writer streams 200 changes and is killed after up to killAfter lines of its output have
// been read; what it left must be a store in normal form holding either the old 0 or one of its
// values.
TEST_F(WriteBehind, AKillLeavesTheOldStoreOrTheNewOneAndANormalEndTheNewOne) {
    SaveSetting("A", "0", "RunCount", "0");
    platform::registry::Flush();
    // Writers killed at different moments of a stream of changes.
    for (int killAfter : {1, 40, 150}) {
        std::FILE* out = nullptr;
        pid_t writer = StartWriter({"stream", "200", "end"}, &out);
        ASSERT_GT(writer, 0);
        ASSERT_NE(out, nullptr);
        char line[32];
        for (int i = 0; i < killAfter && std::fgets(line, sizeof line, out); ++i) {
        }
        ::kill(writer, SIGKILL);
        ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
        std::fclose(out);
        std::string text = Store();
        EXPECT_EQ(platform::registry::ReformatStore(text), text) << killAfter;
        int stored = std::atoi(Stored().c_str());
        EXPECT_TRUE(Stored() == "0" || (stored >= 1 && stored <= 200)) << text;
    }
    // An end without a flush, as a crash, and a normal end.
    EXPECT_EQ(RunWriter({"stream", "30", "crash"}), 0);
    std::string text = Store();
    EXPECT_EQ(platform::registry::ReformatStore(text), text);
    EXPECT_EQ(RunWriter({"stream", "30", "end"}), 0);
    EXPECT_EQ(Stored(), "30");
    // The next write removes what the writers that ended early left beside the store.
    SaveSetting("A", "0", "RunCount", "4");
    platform::registry::Flush();
    // Files in the folder other than the store and its lock are counted after the next write.
    int others = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "reg")) {
        std::string name = e.path().filename().string();
        others += name != "registry.reg" && name != "registry.reg.lock";
    }
    EXPECT_EQ(others, 0);
}

TEST_F(WriteBehind, AForkedChildWritesItsChangesThrough) {
    SaveSetting("A", "0", "RunCount", "1");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child the parent's waiting RunCount is absent, so GetSetting gives "", and the
    // child's SaveSetting is in the file when it returns; the comma expression puts the save in
    // the chain of checks.
    if (child == 0) {
        // The parent's waiting change is not the child's; the child's own is in the file when
        // its call returns.
        bool ok = GetSetting("A", "0", "RunCount") == "" &&
                  (SaveSetting("A", "0", "Child", "yes"), true) && Stored("Child") == "yes";
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent reads the child's value from the file and its own waiting RunCount; after Flush
    // the file holds both.
    EXPECT_EQ(GetSetting("A", "0", "Child"), "yes");
    EXPECT_EQ(GetSetting("A", "0", "RunCount"), "1");
    platform::registry::Flush();
    EXPECT_EQ(Stored(), "1");
    EXPECT_EQ(Stored("Child"), "yes");
}
