#include "platform/controls/MpegAudio.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace controls {

namespace {

// How far after the leading tags the first frame is looked for.
constexpr std::uint64_t kFirstFrameSearch = 1 << 20;

struct Frame {
    int version;  // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
    int layer;    // 1, 2 or 3
    int sampleRate;
    bool mono;
    std::uint32_t length;   // bytes, header included
    std::uint32_t samples;  // per channel

    bool SameKind(const Frame& other) const {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
    }
};

// Bit rates in kbit/s by bit-rate index (0 is free format, 15 is not allowed).
constexpr int kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 II, III
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};  // of MPEG-1
// By the header's version bits: MPEG-2.5, (not allowed), MPEG-2, MPEG-1; MPEG-2 halves the sample
// rates, MPEG-2.5 quarters them.
constexpr int kVersions[4] = {25, 0, 2, 1};
constexpr int kRateShifts[4] = {2, 0, 1, 0};

int BitRateTable(const Frame& kind) {
    return kind.version == 1 ? kind.layer - 1 : kind.layer == 1 ? 3 : 4;
}

// The length in bytes of a frame of this kind at this bit rate (in bit/s), with or without its
// padding slot.
std::uint32_t FrameLength(const Frame& kind, std::uint32_t bitRate, std::uint32_t padding) {
    const auto rate = static_cast<std::uint32_t>(kind.sampleRate);
    if (kind.layer == 1) return (12 * bitRate / rate + padding) * 4;
    if (kind.layer == 2 || kind.version == 1) return 144 * bitRate / rate + padding;
    return 72 * bitRate / rate + padding;
}

// Reads a frame header. A free-format frame (bit-rate index 0), whose length its header does not
// give, counts as none.
bool ParseHeader(const unsigned char* h, Frame* frame) {
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return false;
    const int versionBits = (h[1] >> 3) & 3;
    const int layerBits = (h[1] >> 1) & 3;
    const int bitRateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        rateIndex == 3 || (h[3] & 3) == 2) {
        return false;
    }
    frame->version = kVersions[versionBits];
    frame->layer = 4 - layerBits;
    frame->sampleRate = kSampleRates[rateIndex] >> kRateShifts[versionBits];
    frame->mono = (h[3] >> 6) == 3;
    const auto bitRate = static_cast<std::uint32_t>(kBitRates[BitRateTable(*frame)][bitRateIndex]);
    frame->length = FrameLength(*frame, bitRate * 1000, (h[2] >> 1) & 1);
    frame->samples = frame->layer == 1   ? 384
                     : frame->layer == 2 ? 1152
                                         : 1152 / (frame->version == 1 ? 1 : 2);
    return true;
}

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

std::uint32_t LittleEndian32(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           p[0];
}

// A forward-moving view of the source through one block: every byte is read about once.
constexpr std::size_t kBlock = 256 << 10;
class Window {
public:
    explicit Window(ByteSource& source)
        : source_(source),
          size_(source.Size()),
          block_(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kBlock))) {}

    std::uint64_t size() const { return size_; }
    bool failed() const { return failed_; }

    // The `n` bytes at `offset` (n at most a few hundred), or null when the source holds fewer.
    const unsigned char* At(std::uint64_t offset, std::size_t n) {
        if (offset > size_ || n > size_ - offset) return nullptr;
        if (offset >= base_ && offset - base_ + n <= have_) return block_.data() + (offset - base_);
        base_ = offset;
        have_ = 0;
        while (have_ < block_.size() && base_ + have_ < size_) {
            const long got =
                source_.Read(base_ + have_, block_.data() + have_, block_.size() - have_);
            if (got < 0) failed_ = true;
            if (got <= 0) break;
            have_ += std::min(static_cast<std::size_t>(got), block_.size() - have_);
        }
        return n <= have_ ? block_.data() : nullptr;
    }

private:
    ByteSource& source_;
    std::uint64_t size_;
    std::vector<unsigned char> block_;
    std::uint64_t base_ = 0;
    std::size_t have_ = 0;
    bool failed_ = false;
};

// The offset after the ID3v2 tags at the start.
std::uint64_t SkipLeadingTags(Window& bytes) {
    std::uint64_t at = 0;
    while (const unsigned char* h = bytes.At(at, 10)) {
        if (std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xff || h[4] == 0xff ||
            ((h[6] | h[7] | h[8] | h[9]) & 0x80)) {
            break;
        }
        const std::uint64_t body = (std::uint64_t{h[6]} << 21) | (std::uint64_t{h[7]} << 14) |
                                   (std::uint64_t{h[8]} << 7) | h[9];
        at += 10 + body + ((h[5] & 0x10) ? 10 : 0);  // with its footer
    }
    return at;
}

// The offset where the ID3v1 and APE tags at the end begin (the size when there are none).
std::uint64_t TrimTrailingTags(Window& bytes, std::uint64_t start) {
    std::uint64_t end = bytes.size();
    if (end - start >= 128) {
        if (const unsigned char* t = bytes.At(end - 128, 3); t && std::memcmp(t, "TAG", 3) == 0) {
            end -= 128;
        }
    }
    if (end - start >= 32) {
        const unsigned char* f = bytes.At(end - 32, 32);
        if (f && std::memcmp(f, "APETAGEX", 8) == 0) {
            // The size counts the items and this footer; a header of 32 bytes may come first.
            const std::uint64_t tag = LittleEndian32(f + 12) + ((f[23] & 0x80) ? 32 : 0);
            if (tag >= 32 && tag <= end - start) end -= tag;
        }
    }
    return end;
}

// A frame of the stream's kind (or, without `kind`, any frame) at `at` that ends by `end`.
bool FrameAt(Window& bytes, std::uint64_t at, std::uint64_t end, const Frame* kind, Frame* frame) {
    if (at > end || end - at < 4) return false;
    const unsigned char* h = bytes.At(at, 4);
    if (!h || !ParseHeader(h, frame)) return false;
    return (!kind || frame->SameKind(*kind)) && frame->length >= 4 && frame->length <= end - at;
}

// A frame at `at` whose end is the end of the stream or the header of a frame of the same kind:
// a frame, not four bytes that only look like a header.
bool ConfirmedFrameAt(Window& bytes, std::uint64_t at, std::uint64_t end, const Frame* kind,
                      Frame* frame) {
    if (!FrameAt(bytes, at, end, kind, frame)) return false;
    const std::uint64_t next = at + frame->length;
    if (next == end) return true;
    const unsigned char* h = bytes.At(next, 4);
    Frame following;
    return h && next + 4 <= end && ParseHeader(h, &following) && following.SameKind(*frame);
}

// The frame count of a Xing, Info or VBRI frame (0: no count, or no such frame).
std::uint64_t LengthHeaderFrames(Window& bytes, std::uint64_t at, const Frame& frame,
                                 bool* isLengthHeader) {
    *isLengthHeader = false;
    if (frame.layer != 3) return 0;
    const std::uint32_t sideInfo =
        frame.version == 1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17);
    const std::uint32_t xing = 4 + sideInfo;
    if (xing + 12 <= frame.length) {
        const unsigned char* x = bytes.At(at + xing, 12);
        if (x && (std::memcmp(x, "Xing", 4) == 0 || std::memcmp(x, "Info", 4) == 0)) {
            *isLengthHeader = true;
            return (BigEndian32(x + 4) & 1) ? BigEndian32(x + 8) : 0;
        }
    }
    constexpr std::uint32_t kVbri = 4 + 32;
    if (kVbri + 18 <= frame.length) {
        const unsigned char* v = bytes.At(at + kVbri, 18);
        if (v && std::memcmp(v, "VBRI", 4) == 0) {
            *isLengthHeader = true;
            return BigEndian32(v + 14);
        }
    }
    return 0;
}

// The shortest frame of this kind (at the lowest bit rate): a length header claiming more frames
// than the bytes can hold is not believed.
std::uint32_t ShortestFrame(const Frame& kind) {
    return FrameLength(kind, static_cast<std::uint32_t>(kBitRates[BitRateTable(kind)][1]) * 1000,
                       0);
}

}  // namespace

long FileByteSource::Read(std::uint64_t offset, unsigned char* out, std::size_t size) {
    for (;;) {
        const ssize_t got = ::pread(fd_, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        return got < 0 ? -1 : static_cast<long>(got);
    }
}

long MemoryByteSource::Read(std::uint64_t offset, unsigned char* out, std::size_t size) {
    if (offset >= size_) return 0;
    const std::size_t n = std::min<std::uint64_t>(size, size_ - offset);
    std::memcpy(out, data_ + offset, n);
    return static_cast<long>(n);
}

std::optional<MpegAudioLength> ReadMpegAudioLength(ByteSource& source) {
    Window bytes(source);
    const std::uint64_t start = SkipLeadingTags(bytes);
    if (start >= bytes.size()) return std::nullopt;
    const std::uint64_t end = TrimTrailingTags(bytes, start);

    // The first frame.
    std::uint64_t at = start;
    Frame first{};
    const std::uint64_t searchEnd = start + std::min(kFirstFrameSearch, end - start);
    while (at < searchEnd && !ConfirmedFrameAt(bytes, at, end, nullptr, &first)) ++at;
    if (at >= searchEnd || bytes.failed()) return std::nullopt;

    MpegAudioLength length;
    length.sampleRate = first.sampleRate;
    bool isLengthHeader = false;
    const std::uint64_t claimed = LengthHeaderFrames(bytes, at, first, &isLengthHeader);
    if (isLengthHeader) {
        at += first.length;  // the length header's frame holds no sound
        if (claimed > 0 && claimed <= (end - at) / ShortestFrame(first) + 1) {
            length.frames = claimed;
            length.seconds = static_cast<double>(claimed) * first.samples / first.sampleRate;
            length.from = MpegAudioLength::From::LengthHeader;
            return length;
        }
    }
    if (bytes.size() > kLargestWalkedFile) return std::nullopt;

    // A frame that starts where the one before ended is taken by its header; where bytes are not
    // a frame (damage), the frames go on at the next frame that the one after it follows.
    std::uint64_t samples = 0;
    bool inStep = true;
    for (Frame frame{}; at < end && end - at >= 4;) {
        inStep = inStep ? FrameAt(bytes, at, end, &first, &frame)
                        : ConfirmedFrameAt(bytes, at, end, &first, &frame);
        if (inStep) {
            ++length.frames;
            samples += frame.samples;
            at += frame.length;
        } else {
            ++at;
        }
    }
    if (bytes.failed() || length.frames == 0) return std::nullopt;
    length.seconds = static_cast<double>(samples) / first.sampleRate;
    return length;
}

}  // namespace controls
