// The length of an MPEG audio file (MP1, MP2, MP3) read from its frames.
//
// An MPEG audio file is a run of frames, each with a four-byte header that gives its length in
// bytes and its number of samples. A file with a length header (a Xing, Info or VBRI frame first)
// says how many frames it holds; a file without one, which GStreamer can only estimate from the
// bit rate of the frames it has read so far, is timed by walking every frame header once. The
// walk reads the file forward in large blocks, so its work is one pass over the bytes whatever
// they are: a frame that does not follow the first frame's kind (version, layer, sample rate) is
// no frame, and the walk searches on from the byte after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace controls {

// The bytes of a file: Read copies up to `size` bytes at `offset` into `out` and returns how many
// it copied (fewer only at the end), or -1 when the bytes cannot be read.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual long Read(std::uint64_t offset, unsigned char* out, std::size_t size) = 0;
};

// The bytes of a file already open for reading (a regular file; the descriptor stays the
// caller's).
class FileByteSource final : public ByteSource {
public:
    FileByteSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    long Read(std::uint64_t offset, unsigned char* out, std::size_t size) override;

private:
    int fd_;
    std::uint64_t size_;
};

// The bytes of a block in memory.
class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    long Read(std::uint64_t offset, unsigned char* out, std::size_t size) override;

private:
    const unsigned char* data_;
    std::size_t size_;
};

struct MpegAudioLength {
    enum class From { LengthHeader, FrameWalk };
    double seconds = 0;
    std::uint64_t frames = 0;  // audio frames (a length header's own frame not counted)
    int sampleRate = 0;
    From from = From::FrameWalk;
};

// Files larger than this are not walked (their length stays GStreamer's estimate): the walk of
// one is still a fraction of a second.
inline constexpr std::uint64_t kLargestWalkedFile = 512ull << 20;

// The length of the MPEG audio in `source`: ID3v2 tags at the start and ID3v1 and APE tags at the
// end are skipped, the first frame is one whose next frame follows it (or which ends the file),
// and the length is what its length header says or else the sum of the frames walked. Nothing
// when the bytes hold no such frame, when the first frame is a free-format one (which gives no
// length), when a length header claims no frames, or when the file is larger than
// kLargestWalkedFile and has no length header.
std::optional<MpegAudioLength> ReadMpegAudioLength(ByteSource& source);

}  // namespace controls
