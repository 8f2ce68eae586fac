// Opening a file named by the user, a stored file or a peer.
//
// A pipe in a file's place holds an open that waits for a writer, for ever if none comes; a device
// may do anything at its open. So only a regular file is opened: its kind is asked before the
// open, the open itself never waits, and the file opened is asked again, as the name may have been
// replaced in between. A folder, a pipe or a device is refused with errno EISDIR or EINVAL.
//
// The rule is written here once, in the layer every other may use: the files layer's ReadFile
// (which adds names matched without regard to letter case), the media engine, the object layer's
// type libraries and modules, and the drawing library (which may use no layer but the graphics and
// object layers) all open through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct stat;

namespace platform::base {

// A read-only descriptor (close-on-exec) of the regular file `path`, or -1 with errno saying why;
// the file's status goes to *st.
int OpenRegularFile(const std::string& path, struct ::stat* st);

// The whole content of the regular file `path`, or nothing, with errno saying why: EISDIR, EINVAL,
// EFBIG when it holds more than `limit` bytes (then nothing is read), or the system's reason. With
// `seen`, the file's status as it was just before its bytes were read goes there.
std::optional<std::string> ReadRegularFile(const std::string& path, struct ::stat* seen = nullptr,
                                           std::uint64_t limit = UINT64_MAX);

// True when `path` (a link followed) names a regular file or nothing, so that a writer that opens
// the name itself (a library writing a document there) neither waits at a pipe nor reaches a
// device; else false, with errno EISDIR or EINVAL. A writer of its own writes a temporary file and
// renames it over the name instead (platform/files' ReplaceFile).
bool RegularFileOrNone(const std::string& path);

}  // namespace platform::base
