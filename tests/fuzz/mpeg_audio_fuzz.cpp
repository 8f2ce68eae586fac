// The length of MPEG audio on any bytes: the walk ends on every input (its work grows with the
// bytes alone), reads no byte outside them, and a length it gives is one the bytes can hold. The
// same bytes handed over in small pieces give the same length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/controls/MpegAudio.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The bytes, at most 5 a read.
class Trickle final : public controls::ByteSource {
public:
    Trickle(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    long Read(std::uint64_t offset, unsigned char* out, std::size_t size) override {
        if (offset >= size_) return 0;
        std::size_t n = size < 5 ? size : 5;
        if (n > size_ - offset) n = size_ - offset;
        std::memcpy(out, data_ + offset, n);
        return static_cast<long>(n);
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    controls::MemoryByteSource whole(data, size);
    const auto length = controls::ReadMpegAudioLength(whole);
    Trickle trickle(data, size);
    const auto again = controls::ReadMpegAudioLength(trickle);
    FUZZ_CHECK(length.has_value() == again.has_value());
    if (!length) return 0;
    FUZZ_CHECK(length->frames == again->frames && length->seconds == again->seconds);

    FUZZ_CHECK(length->frames > 0);
    FUZZ_CHECK(std::isfinite(length->seconds) && length->seconds > 0);
    const int rate = length->sampleRate;
    FUZZ_CHECK(rate == 8000 || rate == 11025 || rate == 12000 || rate == 16000 || rate == 22050 ||
               rate == 24000 || rate == 32000 || rate == 44100 || rate == 48000);
    // A frame holds 384 to 1152 samples.
    FUZZ_CHECK(length->seconds >= 384.0 * length->frames / rate * 0.999);
    FUZZ_CHECK(length->seconds <= 1152.0 * length->frames / rate * 1.001);
    if (length->from == controls::MpegAudioLength::From::FrameWalk) {
        // No frame is shorter than 24 bytes (MPEG-2 layer III at 8 kbit/s and 24 kHz).
        FUZZ_CHECK(length->frames <= size / 24);
    }
    return 0;
}
