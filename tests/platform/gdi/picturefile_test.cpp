/*
 * Checks DecodePicture and the limits on picture files. Decoding takes a file's bytes and yields a
 * QImage, or a null image and a reason written into the string it is given. The first table of
 * cases must decode to the stated size; the second must be refused with a reason that contains a
 * given phrase. A last test ties kMaxPictureFileBytes to kMaxPicturePixels and checks the messages
 * WhyPictureFileUnread builds from an errno value and a file size.
 */
#include "platform/gdi/picturefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "tests/support/media_files.h"

using platform::gdi::DecodePicture;
using testing_support::BitmapFile;

TEST(DecodePicture, ReadsPicturesWhoseHeaderFitsTheFile) {
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
    } cases[] = {
        {"24-bit bitmap", BitmapFile(2, 2, 24, 16), 2, 2},
        {"top-down bitmap", BitmapFile(3, -2, 24, 24), 3, 2},
        {"1-bit bitmap", BitmapFile(9, 3, 1, 12 + 8), 9, 3},
        {"png", testing_support::PngClaiming(1, 1), 1, 1},
    };
    // The last counts match padded rows: 2 pixels × 3 bytes = 6, padded to 8, times 2 rows is 16;
    // 3 × 3 = 9, padded to 12, times 2 rows is 24. A negative height still reports a height of 2.
    for (const auto& c : cases) {
        std::string why;
        QImage image = DecodePicture(c.bytes, nullptr, &why);
        // The reason is printed when a picture that should decode fails.
        ASSERT_FALSE(image.isNull()) << c.name << ": " << why;
        EXPECT_EQ(image.width(), c.width) << c.name;
        EXPECT_EQ(image.height(), c.height) << c.name;
    }
}

TEST(DecodePicture, RefusesAClaimedSizeBeforeAllocatingIt) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"63 bytes claiming 3,277,321 x 10", testing_support::OversizedBitmapFile(),
         "more than its file holds"},
        {"rows beyond the file", BitmapFile(100, 100, 24, 99 * 300), "more than its file holds"},
        {"wider than any picture", BitmapFile(20000, 1, 8, 20000), "more than a picture may have"},
        {"run-length coded, claiming 10,000 x 10,000", BitmapFile(10000, 10000, 8, 4, 1),
         "more than a picture may have"},
        {"png claiming 20,000 x 20,000", testing_support::PngClaiming(20000, 20000),
         "more than a picture may have"},
        {"png claiming 7,000 x 7,000", testing_support::PngClaiming(7000, 7000),
         "more than a picture may have"},
        {"no size", BitmapFile(0, 5, 24, 0), "has no size"},
        {"cut short", std::string("BM\x10\0\0\0", 6), "cut short"},
        {"not a picture", "plain text, not a picture", "no picture"},
    };
    // For the rows case, 99 × 300 bytes is one row short of the 100 rows of 100 × 3 bytes the
    // header claims. Only a phrase of each reason is matched, so messages may carry more detail.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_TRUE(DecodePicture(c.bytes, nullptr, &why).isNull()) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

// A loader refuses a file larger than kMaxPictureFileBytes before reading it: the bound holds the
// largest file a picture within the limits needs, an uncompressed bitmap of 32 bits a pixel with
// the largest header, and no more than 16 MiB beside it.
TEST(PictureFiles, TheBoundHoldsTheLargestBitmapWithinTheLimitsAndLittleMore) {
    // 14 bytes of file header and the largest 124-byte info header, plus 4 bytes for each of the
    // most pixels a picture may have.
    const std::uint64_t largestBitmap =
        14 + 124 + 4 * static_cast<std::uint64_t>(platform::gdi::kMaxPicturePixels);
    EXPECT_GE(platform::gdi::kMaxPictureFileBytes, largestBitmap);
    // 16 << 20 is 16,777,216 bytes.
    EXPECT_LE(platform::gdi::kMaxPictureFileBytes, largestBitmap + (16 << 20));
    struct Case {
        int error;
        std::string why;
    } cases[] = {
        {EFBIG, "the file holds 1073741824 bytes, more than a picture file may (" +
                    std::to_string(platform::gdi::kMaxPictureFileBytes) + ")"},
        {EISDIR, "it is a folder, not a picture file"},
        {EINVAL, "it is a pipe or a device, not a picture file"},
        {ENOENT, std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        // The size 1 << 30 = 1073741824 shows up only in the EFBIG message; ENOENT falls back to
        // the C library's text for the error.
        EXPECT_EQ(platform::gdi::WhyPictureFileUnread(c.error, 1 << 30), c.why);
    }
}
