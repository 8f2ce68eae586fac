// Opening files by a name from the user, a stored file or a peer: regular files only, never
// waiting at a pipe, never opening a device.
#include "platform/base/regularfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/test_support.h"

TEST(RegularFile, OnlyARegularFileIsOpenedReadOrWrittenInPlace) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "file", "bytes");
    testing_support::WatchedPipe pipe(dir / "pipe", testing_support::kPipePatience);
    struct Case {
        std::string path;
        int why;               // errno of the refusal, 0 for none
        bool writableInPlace;  // RegularFileOrNone
    } cases[] = {
        {dir / "file", 0, true},      {dir / "missing", ENOENT, true}, {dir.path(), EISDIR, false},
        {pipe.path(), EINVAL, false}, {"/dev/zero", EINVAL, false},
    };
    for (const Case& c : cases) {
        struct stat st {};
        errno = 0;
        const int fd = platform::base::OpenRegularFile(c.path, &st);
        EXPECT_EQ(fd < 0 ? errno : 0, c.why) << c.path;
        if (fd >= 0) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_size, 5);
            ::close(fd);
        }
        errno = 0;
        const auto bytes = platform::base::ReadRegularFile(c.path);
        EXPECT_EQ(bytes ? 0 : errno, c.why) << c.path;
        EXPECT_EQ(platform::base::RegularFileOrNone(c.path), c.writableInPlace) << c.path;
    }
    EXPECT_FALSE(pipe.Opened()) << "the pipe was waited on";

    // A file larger than the limit is not read.
    EXPECT_EQ(platform::base::ReadRegularFile(dir / "file", nullptr, 5), "bytes");
    errno = 0;
    EXPECT_FALSE(platform::base::ReadRegularFile(dir / "file", nullptr, 4));
    EXPECT_EQ(errno, EFBIG);
}
