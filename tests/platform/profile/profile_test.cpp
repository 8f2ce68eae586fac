/*
 * Tests the INI-file reader and writer, GetPrivateProfileStringA and WritePrivateProfileStringA,
 * against files made in a temporary folder. Reads go through the Get helper, which checks the
 * terminator the function writes and returns only the bytes it counts. The first tests cover how
 * names, values, quotes, duplicates, line endings and buffer sizes are treated, and how a write
 * rewrites a file. The KeptFiles tests cover the copies the functions keep of files read, using a
 * fixed cache clock plus the read counter and size budget the profile code exposes for tests.
 * KeptFiles must give the clock back at its end, since the plain test after it relies on the
 * system's clock.
 */
#include "platform/profile/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Fills a buffer of size + 8 bytes with '#' so a terminator can only come from the function: the
// byte at the returned count must be '\0', and the count excludes it. For a buffer of 5 and the
// value 0123456789 the function returns 4, buf[4] is '\0' and the result is "0123".
std::string Get(const std::string& file, const char* section, const char* key,
                const char* def = "DEF", DWORD size = 256) {
    std::string buf(size + 8, '#');
    DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file.c_str());
    EXPECT_EQ(buf[n], '\0');
    return buf.substr(0, n);
}

// Lines end in CRLF; names differ in case and spacing from those asked for, "dup" and "DUP" are
// one key written twice, and "[configuration]" repeats the first section later in the file.
const char* kFixture =
    "; a comment\r\n"
    "[Configuration]\r\n"
    "Skin=Tavro\r\n"
    "  Spaced Key  =   spaced value   \r\n"
    "quoted=\"  in quotes  \"\r\n"
    "single='x'\r\n"
    "mismatched=\"x'\r\n"
    "empty=\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "\r\n"
    "[ Other ]\r\n"
    "skin=other\r\n"
    "[configuration]\r\n"
    "skin=second section\r\n"
    "late=only in the second section\r\n";

}  // namespace

// The cases all read one file with the default "DEF"; a key only in the repeated section, a
// missing key, a missing section and a comment line asked as a key all give that default.
TEST(GetPrivateProfileString, ReadsValuesByTheRules) {
    TempDir dir;
    std::string file = dir / "Settings.ini";
    WriteFile(file, kFixture);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Configuration", "Skin", "Tavro"},
        {"CONFIGURATION", "skin", "Tavro"},  // names match without regard to case
        {"Configuration", "Spaced Key", "spaced value"},
        {"Configuration", "quoted", "  in quotes  "},
        {"Configuration", "single", "x"},
        {"Configuration", "mismatched", "\"x'"},
        {"Configuration", "empty", ""},     // present but empty: not the default
        {"Configuration", "dup", "first"},  // the first matching key wins
        {"Other", "skin", "other"},         // spaces around a section name are dropped
        {"Configuration", "late", "DEF"},   // the first matching section wins
        {"Configuration", "missing", "DEF"},
        {"Missing", "Skin", "DEF"},
        {"Configuration", "; a comment", "DEF"},
        {" Configuration ", "  Skin ", "Tavro"},  // and so are spaces around the names asked for
    };
    // The section and key are printed with a failure so the failing case can be found.
    for (const auto& c : cases) {
        EXPECT_EQ(Get(file, c.section, c.key), c.expected) << c.section << "/" << c.key;
    }
}

// No file gives the default, with its trailing spaces dropped; a null default gives an empty
// string.
TEST(GetPrivateProfileString, GivesTheDefaultForAMissingFile) {
    TempDir dir;
    EXPECT_EQ(Get(dir / "none.ini", "a", "b", "fallback"), "fallback");
    EXPECT_EQ(Get(dir / "none.ini", "a", "b", "trailing   "), "trailing");
    EXPECT_EQ(Get(dir / "none.ini", "a", "b", nullptr), "");
}

// Each file puts the key after another line, so the reader must find line boundaries by that
// file's ending; the "long line" case puts a 5000-byte value before the key.
TEST(GetPrivateProfileString, ReadsEveryKindOfLineEnding) {
    TempDir dir;
    std::string longValue(5000, 'v');
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"lf", "[s]\nk=lf\nother=1\n"},
        {"crlf", "[s]\r\nk=crlf\r\nother=1\r\n"},
        {"cr", "[s]\rk=cr\rother=1\r"},
        {"no final newline", "[s]\nother=1\nk=last"},
        {"long line", "[s]\nlong=" + longValue + "\nk=after long\n"},
    };
    // expected[i] goes with cases[i]; the loop advances i once per case.
    const char* expected[] = {"lf", "crlf", "cr", "last", "after long"};
    int i = 0;
    for (const auto& c : cases) {
        std::string file = dir / (std::string(c.name) + ".ini");
        WriteFile(file, c.text);
        EXPECT_EQ(Get(file, "s", "k"), expected[i++]) << c.name;
    }
    // A buffer of 6000 holds the 5000 bytes and the terminator, so the long value itself comes
    // back whole.
    EXPECT_EQ(Get(dir / "long line.ini", "s", "long", "", 6000), longValue);
}

// The size passed counts the terminator: 5 gives four characters, 11 holds all ten, 1 leaves room
// only for '\0', and a default is cut the same way, 4 giving "def".
TEST(GetPrivateProfileString, CutsTheResultToTheBuffer) {
    TempDir dir;
    std::string file = dir / "a.ini";
    WriteFile(file, "[s]\nk=0123456789\n");
    EXPECT_EQ(Get(file, "s", "k", "", 5), "0123");
    EXPECT_EQ(Get(file, "s", "k", "", 11), "0123456789");
    EXPECT_EQ(Get(file, "s", "k", "", 1), "");
    EXPECT_EQ(Get(file, "s", "missing", "defaultvalue", 4), "def");
}

// With a null section every section name comes back, each ending in '\0', followed by one more
// '\0'; the count excludes that last byte, so n + 1 bytes are compared, 9 for "one\0two\0\0". A
// section with a null key lists its keys, the section here found without regard to case.
TEST(GetPrivateProfileString, ListsSectionsAndKeys) {
    TempDir dir;
    std::string file = dir / "a.ini";
    WriteFile(file, "[one]\na=1\nb=2\n[two]\n");
    char buf[64];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, file.c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("one\0two\0\0", 9));
    n = GetPrivateProfileStringA("ONE", nullptr, "", buf, sizeof buf, file.c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("a\0b\0\0", 5));
}

// A new file gets CRLF endings; a new section goes at the end of the file, and a new key in an
// existing section goes after that section's last key, ahead of the next section.
TEST(WritePrivateProfileString, CreatesTheFileTheSectionAndTheKey) {
    TempDir dir;
    std::string file = dir / "Settings.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("Configuration", "skin", "Tavro", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[Configuration]\r\nskin=Tavro\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("Other", "k", "v", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Configuration", "second", "2", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[Configuration]\r\nskin=Tavro\r\nsecond=2\r\n[Other]\r\nk=v\r\n");
}

// The whole file is written back with CRLF endings; the replaced line keeps the key's spelling
// from the file, "Skin", and loses the spaces around the value, while the comment, the blank line
// and the other section stay.
TEST(WritePrivateProfileString, ReplacesInPlaceAndKeepsEveryOtherLine) {
    TempDir dir;
    std::string file = dir / "Settings.ini";
    WriteFile(file,
              "; keep me\n"
              "[Configuration]\n"
              "Skin = Old  \n"
              "other=1\n"
              "\n"
              "[Info]\n"
              "AuthorName=Someone\n");
    ASSERT_TRUE(WritePrivateProfileStringA("configuration", "skin", "New", file.c_str()));
    EXPECT_EQ(ReadFile(file),
              "; keep me\r\n"
              "[Configuration]\r\n"
              "Skin=New\r\n"
              "other=1\r\n"
              "\r\n"
              "[Info]\r\n"
              "AuthorName=Someone\r\n");
    // A new key lands at the end of its section, before the blank line.
    ASSERT_TRUE(WritePrivateProfileStringA("Configuration", "added", "x", file.c_str()));
    EXPECT_EQ(Get(file, "Configuration", "added"), "x");
    // find rather than a whole-file compare checks just where the new key landed.
    EXPECT_NE(ReadFile(file).find("other=1\r\nadded=x\r\n\r\n[Info]"), std::string::npos);
}

// Only the first of the duplicate keys in the first matching section changes, keeping its spelling
// "dup"; the later "[s]" section is untouched. Spaces around the section, key and value given are
// dropped, so "  new  " is written as "new".
TEST(WritePrivateProfileString, ChangesOnlyTheFirstOfDuplicatesAndDropsSpacesAroundNames) {
    TempDir dir;
    std::string file = dir / "Settings.ini";
    WriteFile(file,
              "[S]\r\n"
              "dup=1\r\n"
              "DUP=2\r\n"
              "[s]\r\n"
              "dup=3\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA(" s ", " Dup ", "  new  ", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[S]\r\ndup=new\r\nDUP=2\r\n[s]\r\ndup=3\r\n");
    // A section that does not exist yet is created under its trimmed name.
    ASSERT_TRUE(WritePrivateProfileStringA(" Fresh ", " k ", " v ", file.c_str()));
    EXPECT_NE(ReadFile(file).find("[Fresh]\r\nk=v\r\n"), std::string::npos);
}

// A null value removes one key; a null key removes the section with all its keys. Both names match
// without regard to case, and the remaining lines come back with CRLF endings.
TEST(WritePrivateProfileString, RemovesKeysAndSections) {
    TempDir dir;
    std::string file = dir / "a.ini";
    WriteFile(file, "[a]\nk=1\nj=2\n[b]\nx=1\n");
    ASSERT_TRUE(WritePrivateProfileStringA("a", "K", nullptr, file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(ReadFile(file), "[a]\r\nj=2\r\n");
}

// A write into a folder that does not exist and a write to a file of mode 0444 both return FALSE;
// the read-only file keeps its bytes, LF endings included.
TEST(WritePrivateProfileString, ReportsFailure) {
    TempDir dir;
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", (dir / "missing/a.ini").c_str()));
    std::string file = dir / "readonly.ini";
    WriteFile(file, "[s]\nk=old\n");
    ::chmod(file.c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "new", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[s]\nk=old\n");
}

// A pipe or a device in an INI file's place is read as no file and written as a file that cannot
// be written, without waiting at its open; the pipe stays.
TEST(WritePrivateProfileString, APipeOrADeviceIsNeitherReadNorWrittenNorWaitedOn) {
    // The same checks run on a FIFO in the folder and on /dev/zero, a device whose reads never
    // reach an end.
    TempDir dir;
    testing_support::WatchedPipe pipe(dir / "Settings.ini", testing_support::kPipePatience);
    for (const std::string& file : {pipe.path(), std::string("/dev/zero")}) {
        EXPECT_EQ(Get(file, "Configuration", "Skin"), "DEF") << file;
        EXPECT_FALSE(WritePrivateProfileStringA("Configuration", "Skin", "x", file.c_str()))
            << file;
    }
    // The stat shows the path is still a FIFO, so the failed write put no regular file in its
    // place.
    struct stat st {};
    ASSERT_EQ(::stat(pipe.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(pipe.Opened()) << "the pipe was waited on";
}

// Bytes above 0x7F, alone and as a UTF-8 pair, are written and read back unchanged.
TEST(WritePrivateProfileString, WritesBytesAsGiven) {
    TempDir dir;
    std::string file = dir / "a.ini";
    const char* text = "caf\xe9 \xc3\xa9";
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", text, file.c_str()));
    EXPECT_EQ(Get(file, "s", "k"), text);
}

namespace {

// Files kept by the profile functions: a clock far ahead of every file's change time lets each
// file be kept, as a file the user has not touched for a while is.
class KeptFiles : public testing::Test {
protected:
    // Every test in this fixture sees the same fixed time, far after any file it makes, so each
    // file read counts as old enough to keep; TearDown passes nullptr to go back to the system's
    // clock before other tests run.
    void SetUp() override {
        platform::profile::SetCacheClockForTest([] { return timespec{4'000'000'000, 0}; });
    }
    void TearDown() override { platform::profile::SetCacheClockForTest(nullptr); }

    // On failure the expectation fails and a zeroed stat comes back.
    static struct stat StatOf(const std::string& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return st;
    }

    // Overwrites the file's bytes in place with `text` of the same length and sets its
    // modification time back to what it was: only the change time tells the change, so this
    // waits until the file system's clock has moved past the old one.
    static void RewriteInPlace(const std::string& file, const std::string& text) {
        // The sizes must match so the write changes bytes only and keeps the length.
        struct stat before = StatOf(file);
        ASSERT_EQ(before.st_size, static_cast<off_t>(text.size()));
        int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // pwrite at offset 0 without O_TRUNC keeps the inode and the size.
        ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
        ::close(fd);
        // utimensat puts back the old access and modification times but sets the change time to
        // now; if now still falls in the old change time's tick, ctime looks unchanged, so the
        // loop tries again every millisecond, at most 1000 times, until ctime differs.
        timespec times[2] = {before.st_atim, before.st_mtim};
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
            struct stat now = StatOf(file);
            if (now.st_ctim.tv_sec != before.st_ctim.tv_sec ||
                now.st_ctim.tv_nsec != before.st_ctim.tv_nsec) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Same inode and same modification time: a reader can tell the change only by ctime.
        struct stat after = StatOf(file);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
};

}  // namespace

// The section asked in another case, a missing key and a listing of sections all use the copy made
// at the first read, so the counter, taken after the file was written, rises by one.
TEST_F(KeptFiles, AnUnchangedFileIsReadOnceForEveryQuestion) {
    TempDir dir;
    std::string file = dir / "Tavro.ini";
    WriteFile(file, "[Skin]\na=1\nb=2\n");
    size_t reads = platform::profile::FileReadsForTest();
    EXPECT_EQ(Get(file, "Skin", "a"), "1");
    EXPECT_EQ(Get(file, "skin", "b"), "2");
    EXPECT_EQ(Get(file, "Skin", "missing"), "DEF");
    char buf[64];
    GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, file.c_str());
    EXPECT_EQ(platform::profile::FileReadsForTest(), reads + 1);
}

// The new text has the same 10 bytes' length as the old, so only the inode, the change time or
// this process's own write can show the change.
TEST_F(KeptFiles, AChangeByAnotherWriterIsSeenAtTheNextRead) {
    // Each change keeps the size and the modification time of the file read first.
    struct Case {
        const char* name;
        void (*change)(const std::string& file, const std::string& folder);
    } cases[] = {
        {"rewritten in place",
         [](const std::string& file, const std::string&) { RewriteInPlace(file, "[s]\nk=new\n"); }},
        {"replaced by another file",
         [](const std::string& file, const std::string& folder) {
             // The other file gets the first file's times before rename puts it in place under the
             // same name, with a new inode.
             std::string other = folder + "/other.ini";
             WriteFile(other, "[s]\nk=new\n");
             struct stat st = StatOf(file);
             timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
             ASSERT_EQ(std::rename(other.c_str(), file.c_str()), 0);
         }},
        {"written by this process",
         [](const std::string& file, const std::string&) {
             ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "new", file.c_str()));
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string file = dir / "a.ini";
        WriteFile(file, "[s]\nk=old\n");
        // The first read makes a kept copy; the read after the change must see the new value, and
        // the one after that shows the copy now kept holds it too.
        EXPECT_EQ(Get(file, "s", "k"), "old") << c.name;
        c.change(file, dir.path());
        EXPECT_EQ(Get(file, "s", "k"), "new") << c.name;
        EXPECT_EQ(Get(file, "s", "k"), "new") << c.name;
    }
}

// Once the file is gone its kept copy is not used, and the file written again under the name is
// read anew.
TEST_F(KeptFiles, AFileRemovedGivesTheDefaultAndIsReadAgainWhenItReturns) {
    TempDir dir;
    std::string file = dir / "a.ini";
    WriteFile(file, "[s]\nk=old\n");
    EXPECT_EQ(Get(file, "s", "k"), "old");
    ASSERT_EQ(::unlink(file.c_str()), 0);
    EXPECT_EQ(Get(file, "s", "k"), "DEF");
    WriteFile(file, "[s]\nk=new\n");
    EXPECT_EQ(Get(file, "s", "k"), "new");
}

// Each read follows the link to the file it names at that moment, not to a copy of an earlier
// target; a link to a file that does not exist gives the default.
TEST_F(KeptFiles, ALinkIsReadThroughToTheFileItNamesNow) {
    TempDir dir;
    WriteFile(dir / "one.ini", "[s]\nk=one\n");
    WriteFile(dir / "two.ini", "[s]\nk=two\n");
    std::string link = dir / "skin.ini";
    ASSERT_EQ(::symlink((dir / "one.ini").c_str(), link.c_str()), 0);
    EXPECT_EQ(Get(link, "s", "k"), "one");
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink((dir / "two.ini").c_str(), link.c_str()), 0);
    EXPECT_EQ(Get(link, "s", "k"), "two");
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink((dir / "none.ini").c_str(), link.c_str()), 0);
    EXPECT_EQ(Get(link, "s", "k"), "DEF");
}

TEST(GetPrivateProfileString, AFileChangedInTheSecondItIsReadIsReadAgain) {
    // With the system's clock: the file was just written, so a change in the same tick of the
    // file system's clock could leave its size and times as they were.
    TempDir dir;
    std::string file = dir / "a.ini";
    WriteFile(file, "[s]\nk=old\n");
    EXPECT_EQ(Get(file, "s", "k"), "old");
    // The rewrite keeps the 10-byte size and comes right after the file was made and read, so size
    // and times alone may not show it; the read after must still give "new".
    int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "[s]\nk=new\n", 10, 0), 10);
    ::close(fd);
    EXPECT_EQ(Get(file, "s", "k"), "new");
}

// A description far larger than a few kilobytes (8 MB of filler sections before the keys asked)
// is read and indexed once for all its keys, like any other file.
TEST_F(KeptFiles, ALargeFileIsReadOnceForEveryQuestion) {
    TempDir dir;
    std::string text;
    for (int i = 0; text.size() < (8u << 20); ++i) {
        text += "[Filler" + std::to_string(i) + "]\r\nkey=value of filler\r\n";
    }
    text += "[Settings]\r\n";
    for (int i = 0; i < 20; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    std::string file = dir / "Large.ini";
    WriteFile(file, text);
    size_t reads = platform::profile::FileReadsForTest();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Get(file, "Settings", ("Key" + std::to_string(i)).c_str()), std::to_string(i));
    }
    EXPECT_EQ(Get(file, "Filler7", "key"), "value of filler");
    EXPECT_EQ(platform::profile::FileReadsForTest(), reads + 1);
}

// The files kept are bounded by what they cost together: the one used least recently gives way.
TEST_F(KeptFiles, WhatIsKeptStaysWithinItsBoundTheLeastRecentlyUsedGivingWay) {
    TempDir dir;
    const std::string a = dir / "a.ini", b = dir / "b.ini";
    WriteFile(a, "[s]\nk=a\n" + std::string(10000, ';') + "\n");
    WriteFile(b, "[s]\nk=b\n" + std::string(10000, ';') + "\n");
    auto readsFor = [&](std::initializer_list<std::string> files) {
        size_t reads = platform::profile::FileReadsForTest();
        for (const std::string& f : files) Get(f, "s", "k");
        return platform::profile::FileReadsForTest() - reads;
    };
    EXPECT_EQ(readsFor({a, b, a, b}), 2u) << "both kept";
    platform::profile::SetCacheBudgetForTest(15000);  // room for one of them
    EXPECT_EQ(readsFor({a, a, b, b}), 2u);
    EXPECT_EQ(readsFor({a, b, a}), 3u) << "each gave way to the other";
    platform::profile::SetCacheBudgetForTest(0);
    EXPECT_EQ(Get(a, "s", "k"), "a");
    EXPECT_EQ(Get(b, "s", "k"), "b");
}

// A file larger than any INI file (a sparse one of 1 GiB here) is neither read nor written, and
// stderr says why, once while it stays as it is.
TEST_F(KeptFiles, AFileTooLargeForAnIniFileIsNeitherReadNorWrittenAndSaysSo) {
    TempDir dir;
    std::string file = dir / "huge.ini";
    WriteFile(file, "[s]\nk=v\n");
    ASSERT_EQ(::truncate(file.c_str(), 1LL << 30), 0);
    size_t reads = platform::profile::FileReadsForTest();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Get(file, "s", "k"), "DEF");
    EXPECT_EQ(Get(file, "s", "other"), "DEF");
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "new", file.c_str()));
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string tooLarge =
        "profile: " + file + " holds 1073741824 bytes, more than the 16 MiB an INI file may hold: ";
    EXPECT_EQ(said, tooLarge + "it is not read, and every value asked of it is the default\n" +
                        tooLarge + "nothing is written to it\n");
    EXPECT_EQ(platform::profile::FileReadsForTest(), reads);
    EXPECT_EQ(StatOf(file).st_size, 1LL << 30);
}
