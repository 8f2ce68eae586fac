// The length of MPEG audio read from its frames, on files made of frames written here: a header
// and silence (zero bytes) to the frame's length, which the standard gives for each kind.
#include "platform/controls/MpegAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using controls::ByteSource;
using controls::MemoryByteSource;
using controls::MpegAudioLength;
using controls::ReadMpegAudioLength;
using From = controls::MpegAudioLength::From;

namespace {

// A frame kind: the header's three bytes after the sync byte, and what the standard makes of it.
struct Kind {
    const char* name;
    unsigned char b1, b2, b3;
    std::size_t length;  // bytes
    int samples;         // per frame
    int rate;
};

// MPEG-1 layer III, 44.1 kHz, stereo, at 32, 128 and 320 kbit/s.
const Kind k32{"mpeg1_layer3_32k", 0xfb, 0x10, 0x00, 104, 1152, 44100};
const Kind k128{"mpeg1_layer3_128k", 0xfb, 0x90, 0x00, 417, 1152, 44100};
const Kind k320{"mpeg1_layer3_320k", 0xfb, 0xe0, 0x00, 1044, 1152, 44100};

std::string Frames(const Kind& kind, int count) {
    std::string frame(kind.length, '\0');
    frame[0] = '\xff';
    frame[1] = static_cast<char>(kind.b1);
    frame[2] = static_cast<char>(kind.b2);
    frame[3] = static_cast<char>(kind.b3);
    std::string out;
    for (int i = 0; i < count; ++i) out += frame;
    return out;
}

double Seconds(const Kind& kind, int frames) {
    return static_cast<double>(frames) * kind.samples / kind.rate;
}

std::optional<MpegAudioLength> LengthOf(const std::string& bytes) {
    MemoryByteSource source(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return ReadMpegAudioLength(source);
}

std::string BigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string LittleEndian(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// An ID3v2 tag of `body` bytes, which hold what looks like a frame header.
std::string Id3v2(std::size_t body, bool footer = false) {
    std::string tag = "ID3\x04";
    tag += '\0';
    tag += footer ? '\x10' : '\0';
    for (int shift : {21, 14, 7, 0}) tag += static_cast<char>((body >> shift) & 0x7f);
    std::string content(body, 'a');
    content.replace(body / 2, 4, std::string("\xff\xfb\x90\x00", 4));
    tag += content;
    if (footer) tag += "3DI\x04" + std::string(6, '\0');
    return tag;
}

// The first frame of a stream holding a length header instead of sound: Xing (or Info) with the
// frame count when `frames` is given, or VBRI.
std::string LengthHeaderFrame(const char* tag, std::optional<std::uint32_t> frames) {
    std::string frame = Frames(k128, 1);
    std::string header;
    if (std::string(tag) == "VBRI") {
        header = "VBRI" + std::string(10, '\0') + BigEndian(frames.value_or(0));
        frame.replace(36, header.size(), header);
    } else {
        header = tag + BigEndian(frames ? 1 : 0) + BigEndian(frames.value_or(0));
        frame.replace(36, header.size(), header);
    }
    return frame;
}

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

}  // namespace

class MpegAudioKindTest : public ::testing::TestWithParam<Kind> {};

TEST_P(MpegAudioKindTest, EveryFrameIsCounted) {
    const Kind& kind = GetParam();
    // More than one block of the reader (256 KiB) for the longer frames.
    const int count = 700;
    const auto length = LengthOf(Frames(kind, count));
    ASSERT_TRUE(length);
    EXPECT_EQ(length->frames, count);
    EXPECT_EQ(length->sampleRate, kind.rate);
    EXPECT_EQ(length->from, From::FrameWalk);
    EXPECT_DOUBLE_EQ(length->seconds, Seconds(kind, count));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MpegAudioKindTest,
    ::testing::Values(k128, k320,
                      Kind{"mpeg1_layer3_48k_mono_padded", 0xfb, 0x56, 0xc0, 193, 1152, 48000},
                      Kind{"mpeg2_layer3_22k", 0xf3, 0x80, 0x00, 208, 576, 22050},
                      Kind{"mpeg25_layer3_8k", 0xe3, 0x18, 0x00, 72, 576, 8000},
                      Kind{"mpeg1_layer2_48k", 0xfd, 0xa4, 0x00, 576, 1152, 48000},
                      Kind{"mpeg1_layer1_44k", 0xff, 0x40, 0x00, 136, 384, 44100},
                      Kind{"mpeg2_layer1_24k_padded", 0xf7, 0x46, 0x00, 132, 384, 24000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MpegAudioLength, FramesOfChangingBitRatesAddUp) {
    // Quiet frames first, as an encoder of a variable bit rate writes them: an estimate from the
    // first frames' bit rate would be three times too long.
    const std::string bytes =
        Frames(k32, 80) + Frames(k320, 150) + Frames(k128, 20) + Frames(k32, 3) + Frames(k320, 1);
    const auto length = LengthOf(bytes);
    ASSERT_TRUE(length);
    EXPECT_EQ(length->frames, 254u);
    EXPECT_DOUBLE_EQ(length->seconds, Seconds(k128, 254));
}

TEST(MpegAudioLength, TagsAroundTheFramesAreSkipped) {
    const std::string frames = Frames(k128, 40) + Frames(k320, 10);
    const std::string id3v1 = "TAG" + std::string(125, '\xff');
    const std::string ape = "APETAGEX" + LittleEndian(2000) + LittleEndian(40) + LittleEndian(1) +
                            LittleEndian(0x80000000u) + std::string(8, '\0');
    std::string apeTag = ape + std::string(40, '\xff') + ape;  // header, items, footer
    apeTag.replace(32 + 40 + 12, 4, LittleEndian(40 + 32));    // the footer's size
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"id3v2", Id3v2(300) + frames},
        {"two id3v2 tags, one with a footer", Id3v2(100, true) + Id3v2(50) + frames},
        {"id3v1", frames + id3v1},
        {"ape and id3v1", frames + apeTag + id3v1},
        {"all", Id3v2(1000) + frames + apeTag + id3v1},
    };
    for (const Case& c : cases) {
        const auto length = LengthOf(c.bytes);
        ASSERT_TRUE(length) << c.name;
        EXPECT_EQ(length->frames, 50u) << c.name;
    }
}

TEST(MpegAudioLength, ALengthHeaderGivesTheLength) {
    const std::string sound = Frames(k128, 30);
    struct Case {
        std::string bytes;
        From from;
        std::uint64_t frames;
    } cases[] = {
        {LengthHeaderFrame("Xing", 29) + sound, From::LengthHeader, 29},
        {LengthHeaderFrame("Info", 40) + sound, From::LengthHeader, 40},
        {LengthHeaderFrame("VBRI", 31) + sound, From::LengthHeader, 31},
        {Id3v2(200) + LengthHeaderFrame("Xing", 25) + sound, From::LengthHeader, 25},
        // Without a count, or with one the bytes cannot hold, the frames are walked; the length
        // header's own frame holds no sound.
        {LengthHeaderFrame("Xing", std::nullopt) + sound, From::FrameWalk, 30},
        {LengthHeaderFrame("Xing", 0) + sound, From::FrameWalk, 30},
        {LengthHeaderFrame("Xing", 4000000) + sound, From::FrameWalk, 30},
        {LengthHeaderFrame("VBRI", 0xffffffff) + sound, From::FrameWalk, 30},
    };
    for (const Case& c : cases) {
        const auto length = LengthOf(c.bytes);
        ASSERT_TRUE(length) << c.frames;
        EXPECT_EQ(length->from, c.from) << c.frames;
        EXPECT_EQ(length->frames, c.frames);
        EXPECT_DOUBLE_EQ(length->seconds, Seconds(k128, static_cast<int>(c.frames)));
    }
}

TEST(MpegAudioLength, DamagedBytesAreSkippedAndACutLastFrameIsNotCounted) {
    const std::string a = Frames(k128, 20), b = Frames(k320, 10);
    // Bytes that look like headers of another kind, or of a frame running past the end.
    const std::string lookalikes = std::string("\xff\xf3\x80\x00", 4) + "junk" +
                                   std::string("\xff\xfb\xe0\x00\xff\xfb", 6) + "xyz";
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t frames;
        std::uint64_t slack = 0;  // frames the walk may lose where it lost its step
    } cases[] = {
        {"junk before the first frame", std::string(5000, 'x') + lookalikes + a, 20},
        {"junk between frames", a + lookalikes + std::string(3000, '\0') + b, 30},
        {"a frame cut short in the middle", a + b.substr(0, 500) + a, 40, 2},
        {"a cut last frame", a + b.substr(0, 1043), 20},
        {"a lone header at the end", a + std::string("\xff\xfb\x90\x00", 4), 20},
        {"a frame of another sample rate", a + Frames(Kind{"", 0xfb, 0x94, 0, 384, 0, 0}, 3) + a,
         40},
    };
    for (const Case& c : cases) {
        const auto length = LengthOf(c.bytes);
        ASSERT_TRUE(length) << c.name;
        EXPECT_GE(length->frames, c.frames - c.slack) << c.name;
        EXPECT_LE(length->frames, c.frames) << c.name;
    }
}

TEST(MpegAudioLength, BytesWithoutFramesHaveNoLength) {
    // A free-format frame (bit-rate index 0) does not give its length.
    const Kind freeFormat{"", 0xfb, 0x00, 0x00, 400, 1152, 44100};
    const std::string cases[] = {
        "",
        "ID3",
        Id3v2(500),
        std::string(100000, '\xff'),
        "RIFF....WAVEfmt this is no mpeg audio at all",
        Frames(freeFormat, 20),
        // Frames that start only after the first mebibyte.
        std::string(1 << 20, '\0') + Frames(k128, 10),
    };
    for (const std::string& bytes : cases) {
        EXPECT_FALSE(LengthOf(bytes)) << bytes.size() << " bytes";
    }
}

namespace {

// A source that repeats a pattern of frames up to any size, reads at most `piece` bytes a call,
// and fails from `failAt` on.
class PatternSource : public ByteSource {
public:
    PatternSource(std::string pattern, std::uint64_t size, std::size_t piece = SIZE_MAX,
                  std::uint64_t failAt = UINT64_MAX)
        : pattern_(std::move(pattern)), size_(size), piece_(piece), failAt_(failAt) {}
    std::uint64_t Size() const override { return size_; }
    long Read(std::uint64_t offset, unsigned char* out, std::size_t size) override {
        if (offset >= failAt_) return -1;
        if (offset >= size_) return 0;
        const std::size_t n = std::min<std::uint64_t>({size, piece_, size_ - offset});
        for (std::size_t i = 0; i < n; ++i) out[i] = pattern_[(offset + i) % pattern_.size()];
        return static_cast<long>(n);
    }

private:
    std::string pattern_;
    std::uint64_t size_;
    std::size_t piece_;
    std::uint64_t failAt_;
};

}  // namespace

TEST(MpegAudioLength, ASourceThatGivesItsBytesInPiecesGivesTheSameLength) {
    const std::string frames = Frames(k128, 3) + Frames(k32, 2);
    PatternSource source(frames, frames.size() * 200, 7);
    const auto length = ReadMpegAudioLength(source);
    ASSERT_TRUE(length);
    EXPECT_EQ(length->frames, 1000u);
}

TEST(MpegAudioLength, AFileThatCannotBeReadOrIsTooLargeToWalkHasNoLength) {
    const std::string frames = Frames(k128, 10);
    PatternSource failing(frames, frames.size() * 2000, SIZE_MAX, 1 << 20);
    EXPECT_FALSE(ReadMpegAudioLength(failing));
    // Too large: its frames are not walked; a length header still gives its length.
    PatternSource large(frames, controls::kLargestWalkedFile + 1);
    EXPECT_FALSE(ReadMpegAudioLength(large));
    PatternSource headed(LengthHeaderFrame("Xing", 2000000) + frames,
                         controls::kLargestWalkedFile + 1);
    const auto length = ReadMpegAudioLength(headed);
    ASSERT_TRUE(length);
    EXPECT_EQ(length->frames, 2000000u);
}
