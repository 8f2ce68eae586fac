#include "platform/profile/profile.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/report.h"
#include "platform/files/files.h"
#include "platform/files/identity.h"

namespace {

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

// ---- the lines of an INI text ----
//
// A text is read where it lies: a line is a range of it, and what a line means (a section header,
// a key, or neither) is worked out from its bytes when it is asked. An index of a text holds only
// where its section headers and keys start (4 bytes a line whatever the line holds) and the
// sections by the hashes of their names (8 bytes a section), so a text and its index take at most
// four times the text's size (a marked line has at least two bytes).

// One line: its text without the line ending (CR LF, LF or CR), and where the next line starts.
struct LineAt {
    std::string_view text;
    size_t next;
};

LineAt ReadLine(std::string_view data, size_t pos) {
    size_t end = pos;
    while (end < data.size() && data[end] != '\r' && data[end] != '\n') ++end;
    size_t next = end < data.size() ? end + 1 : end;
    if (end < data.size() && data[end] == '\r' && next < data.size() && data[next] == '\n') ++next;
    return {data.substr(pos, end - pos), next};
}

// What a line means: a section header with its name, a key with its name and value (trimmed, the
// value unquoted), or neither (a comment, a blank line, anything else).
struct Meaning {
    enum Kind { kOther, kSection, kKey } kind = kOther;
    std::string_view name, value;
};

Meaning Classify(std::string_view line) {
    Meaning m;
    std::string_view t = Trim(line);
    if (!t.empty() && t[0] == '[') {
        m.kind = Meaning::kSection;
        size_t close = t.find(']');
        m.name = Trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1));
    } else if (!t.empty() && t[0] != ';') {
        if (size_t eq = t.find('='); eq != std::string_view::npos) {
            m.kind = Meaning::kKey;
            m.name = Trim(t.substr(0, eq));
            std::string_view v = Trim(t.substr(eq + 1));
            if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
                v = v.substr(1, v.size() - 2);
            }
            m.value = v;
        }
    }
    return m;
}

// The hash of a name as names compare: without regard to ASCII letter case.
std::uint32_t NameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) {
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        h = (h ^ c) * 16777619u;
    }
    return h;
}

// A text and where its section headers and keys start, in the order of the text. A mark is the
// line's start times two, plus one for a section header. Lines that start past 2 GiB are not
// marked (no INI file that large is read). The sections are also found by their names' hashes:
// each is the hash times 2^32 plus the section's mark, in order, so that a lookup is a binary
// search however many sections a text has.
struct Index {
    std::string_view text;
    std::vector<std::uint32_t> marks;
    std::vector<std::uint64_t> sections;

    size_t size() const { return marks.size(); }
    bool IsSection(size_t i) const { return marks[i] & 1; }
    size_t Start(size_t i) const { return marks[i] >> 1; }
    LineAt Line(size_t i) const { return ReadLine(text, Start(i)); }
    Meaning MeaningOf(size_t i) const { return Classify(Line(i).text); }
    // What the index adds to the text: at most 6 bytes a line of at least 2.
    size_t Cost() const {
        return marks.capacity() * sizeof(marks[0]) + sections.capacity() * sizeof(sections[0]);
    }
};

Index IndexOf(std::string_view text) {
    constexpr size_t kMarkable = size_t{1} << 31;
    Index index{text, {}, {}};
    for (size_t pos = 0; pos < text.size() && pos < kMarkable;) {
        LineAt line = ReadLine(text, pos);
        Meaning m = Classify(line.text);
        if (m.kind == Meaning::kSection) {
            index.sections.push_back(std::uint64_t{NameHash(m.name)} << 32 | index.marks.size());
        }
        if (m.kind != Meaning::kOther) {
            index.marks.push_back(static_cast<std::uint32_t>(pos << 1) |
                                  (m.kind == Meaning::kSection ? 1u : 0u));
        }
        pos = line.next;
    }
    index.marks.shrink_to_fit();
    index.sections.shrink_to_fit();
    std::sort(index.sections.begin(), index.sections.end());
    return index;
}

// The mark of the first section named `name` (spaces around it do not count), or index.size().
size_t FindSection(const Index& index, std::string_view name) {
    name = Trim(name);
    const std::uint64_t hash = NameHash(name);
    // Sections of one hash are in the order of the text: the first that matches is the first.
    for (auto it = std::lower_bound(index.sections.begin(), index.sections.end(), hash << 32);
         it != index.sections.end() && (*it >> 32) == hash; ++it) {
        const size_t mark = static_cast<std::uint32_t>(*it);
        if (SameText(index.MeaningOf(mark).name, name)) return mark;
    }
    return index.size();
}

// The mark after the last key of the section whose header is mark `header`.
size_t SectionEnd(const Index& index, size_t header) {
    size_t i = header + 1;
    while (i < index.size() && !index.IsSection(i)) ++i;
    return i;
}

// Where the section whose header is mark `header` ends in the text: the next header's start.
size_t SectionEndAt(const Index& index, size_t header) {
    size_t end = SectionEnd(index, header);
    return end < index.size() ? index.Start(end) : index.text.size();
}

size_t FindKey(const Index& index, size_t header, std::string_view key) {
    key = Trim(key);
    size_t end = SectionEnd(index, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (SameText(index.MeaningOf(i).name, key)) return i;
    }
    return index.size();
}

DWORD CopyOut(std::string_view value, LPSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    if (n) std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Copies NUL-separated names with a final extra NUL; a list that does not fit returns size - 2.
DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    std::string all;
    for (const auto& n : names) {
        all += n;
        all += '\0';
    }
    if (all.size() + 1 <= size) {
        std::memcpy(out, all.data(), all.size());
        out[all.size()] = '\0';
        if (all.empty()) out[1 < size ? 1 : 0] = '\0';
        return static_cast<DWORD>(all.size());
    }
    std::memcpy(out, all.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

std::optional<std::string_view> ValueOf(const Index& index, std::string_view section,
                                        std::string_view key) {
    size_t header = FindSection(index, section);
    if (header == index.size()) return std::nullopt;
    size_t k = FindKey(index, header, key);
    if (k == index.size()) return std::nullopt;
    return index.MeaningOf(k).value;
}

std::vector<std::string> SectionsOf(const Index& index) {
    std::vector<std::string> names;
    for (size_t i = 0; i < index.size(); ++i) {
        if (index.IsSection(i)) names.emplace_back(index.MeaningOf(i).name);
    }
    return names;
}

std::vector<std::string> KeysOf(const Index& index, std::string_view section) {
    std::vector<std::string> names;
    size_t header = FindSection(index, section);
    if (header == index.size()) return names;
    size_t end = SectionEnd(index, header);
    for (size_t i = header + 1; i < end; ++i) names.emplace_back(index.MeaningOf(i).name);
    return names;
}

// Each line of the text, ended with CR LF.
std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t pos = 0; pos < text.size();) {
        LineAt line = ReadLine(text, pos);
        out.append(line.text).append("\r\n");
        pos = line.next;
    }
    return out;
}

// ---- the files read ----
//
// A file is read and parsed once while it stays the same file: the same device, inode, size,
// modification and change time as when it was read. A write by this process or another changes
// the change time (a replacement also the inode), so the next read sees it. Change times are only
// as fine as the file system's clock (a second on some), so a file whose change time lies in the
// second its read began, or later, is not kept: a change made in that same second could leave
// every field as it was.
//
// What is kept is bounded by what it costs together, not by the size of a file: the files kept
// hold at most kKeptBytes (80 MiB) of bytes and index together (and are at most kKeptFiles, so
// that a lookup stays short); the file used least recently gives way first. A file larger than
// kLargestFile (16 MiB) is not read at all, and says so once on stderr: INI files are kilobytes,
// and a file that large is nothing the system or a skin's author writes. Every file that is read
// fits in what may be kept (with its index at most four times 16 MiB), so however large a skin's
// description is, it is read and indexed once for all the keys asked while it stays the same file.

using FileState = platform::files::FileIdentity;

// A file's bytes and their index.
struct Kept {
    std::string bytes;
    Index index;
    size_t Cost() const { return bytes.capacity() + index.Cost(); }
};

struct KeptFile {
    FileState state;
    std::shared_ptr<const Kept> kept;  // null for a file too large to be read
    unsigned long long used = 0;
};

constexpr size_t kKeptFiles = 8;
constexpr std::uint64_t kLargestFile = 16 << 20;
constexpr size_t kKeptBytes = 80 << 20;
static_assert(4 * kLargestFile < kKeptBytes, "every file read can be kept");

std::mutex g_keptMutex;
std::map<std::string, KeptFile> g_kept;
size_t g_keptCost = 0;             // of every file in g_kept
size_t g_keptBudget = kKeptBytes;  // kKeptBytes but in tests
unsigned long long g_useCount = 0;
timespec (*g_clock)() = nullptr;
std::atomic<size_t> g_fileReads{0};

timespec Now() {
    if (g_clock) return g_clock();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Under g_keptMutex.
void Forget(std::map<std::string, KeptFile>::iterator it) {
    if (it->second.kept) g_keptCost -= it->second.kept->Cost();
    g_kept.erase(it);
}
void Forget(const std::string& path) {
    if (auto it = g_kept.find(path); it != g_kept.end()) Forget(it);
}

// Keeps what was read of the file at `path` (nothing for a file too large), making room for it.
// Under g_keptMutex.
void Keep(const std::string& path, const FileState& state, std::shared_ptr<const Kept> kept) {
    Forget(path);
    const size_t cost = kept ? kept->Cost() : 0;
    if (cost > g_keptBudget) return;
    while (!g_kept.empty() && (g_kept.size() >= kKeptFiles || g_keptCost + cost > g_keptBudget)) {
        auto oldest = g_kept.begin();
        for (auto it = g_kept.begin(); it != g_kept.end(); ++it) {
            if (it->second.used < oldest->second.used) oldest = it;
        }
        Forget(oldest);
    }
    g_keptCost += cost;
    g_kept[path] = KeptFile{state, std::move(kept), ++g_useCount};
}

void SayTooLarge(const std::string& path, off_t size, const char* consequence) {
    platform::base::Report("profile", path + " holds " + std::to_string(size) +
                                          " bytes, more than the " +
                                          std::to_string(kLargestFile >> 20) +
                                          " MiB an INI file may hold: " + consequence);
}

// The file's bytes and index (none when it cannot be read), from what was kept while it is
// unchanged.
std::shared_ptr<const Kept> LoadFile(const char* fileName) {
    static const auto kNone = std::make_shared<const Kept>();
    std::string path = platform::files::Resolve(fileName);
    timespec began = Now();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::lock_guard lock(g_keptMutex);
        Forget(path);
        return kNone;
    }
    FileState state = FileState::Of(st);
    {
        std::lock_guard lock(g_keptMutex);
        if (auto it = g_kept.find(path); it != g_kept.end() && it->second.state == state) {
            it->second.used = ++g_useCount;
            return it->second.kept ? it->second.kept : kNone;
        }
    }
    // The state kept is the one seen before the bytes are read, so that a change made while they
    // are read shows as a change at the next read.
    std::optional<std::string> data = platform::files::ReadFile(path, &st, kLargestFile);
    if (!data) {
        const bool tooLarge = errno == EFBIG;
        std::lock_guard lock(g_keptMutex);
        Forget(path);
        if (tooLarge) {
            // Said once while the file stays as it is: its size alone refuses it.
            SayTooLarge(path, st.st_size,
                        "it is not read, and every value asked of it is the default");
            Keep(path, FileState::Of(st), nullptr);
        }
        return kNone;
    }
    state = FileState::Of(st);
    ++g_fileReads;
    auto kept = std::make_shared<Kept>();
    kept->bytes = std::move(*data);
    kept->index = IndexOf(kept->bytes);

    std::lock_guard lock(g_keptMutex);
    if (state.changed.tv_sec >= began.tv_sec) {
        Forget(path);
    } else {
        Keep(path, state, kept);
    }
    return kept;
}

}  // namespace

namespace platform::profile {

std::optional<std::string> ReadValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    std::optional<std::string_view> value = ValueOf(IndexOf(text), section, key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::vector<std::string> SectionNames(std::string_view text) {
    return SectionsOf(IndexOf(text));
}

std::vector<std::string> KeyNames(std::string_view text, std::string_view section) {
    return KeysOf(IndexOf(text), section);
}

void SetCacheClockForTest(timespec (*now)()) {
    g_clock = now;
}

size_t FileReadsForTest() {
    return g_fileReads.load();
}

void SetCacheBudgetForTest(size_t bytes) {
    std::lock_guard lock(g_keptMutex);
    g_keptBudget = bytes ? bytes : kKeptBytes;
    while (!g_kept.empty()) Forget(g_kept.begin());
}

std::string WriteValue(std::string_view text, std::string_view section, const char* key,
                       const char* value) {
    const Index index = IndexOf(text);
    // The edit: the lines from `from` to `to` give way to `insert` (whole lines); every line of
    // the text around them is written with CR LF.
    size_t from = text.size(), to = text.size();
    std::string insert;
    // Spaces around the names and the value given are dropped, as they are when reading.
    auto keyLine = [&](std::string_view name) {
        return std::string(Trim(name)) + "=" + std::string(Trim(value)) + "\r\n";
    };
    auto replaceLine = [&](size_t mark, std::string line) {
        from = index.Start(mark);
        to = index.Line(mark).next;
        insert = std::move(line);
    };

    size_t header = FindSection(index, section);
    if (!key) {
        if (header < index.size()) {
            from = index.Start(header);
            to = SectionEndAt(index, header);
        }
    } else if (!value) {
        if (header < index.size()) {
            size_t k = FindKey(index, header, key);
            if (k < index.size()) replaceLine(k, {});
        }
    } else if (header == index.size()) {
        insert = "[" + std::string(Trim(section)) + "]\r\n" + keyLine(key);
    } else if (size_t k = FindKey(index, header, key); k < index.size()) {
        // The existing entry keeps its place and its spelling; only the value changes.
        replaceLine(k, keyLine(index.MeaningOf(k).name));
    } else {
        // A new key goes after the section's last non-blank line.
        const size_t end = SectionEndAt(index, header);
        size_t at = index.Line(header).next;
        for (size_t pos = at; pos < end;) {
            LineAt line = ReadLine(text, pos);
            if (!Trim(line.text).empty()) at = line.next;
            pos = line.next;
        }
        from = to = at;
        insert = keyLine(key);
    }
    return WithCrLf(text.substr(0, from)) + insert + WithCrLf(text.substr(to));
}

}  // namespace platform::profile

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    std::string_view fallback = lpDefault ? std::string_view(lpDefault) : std::string_view();
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);

    static const Kept kNothing;
    std::shared_ptr<const Kept> kept;
    if (lpFileName && *lpFileName) kept = LoadFile(lpFileName);
    const Index& index = kept ? kept->index : kNothing.index;

    if (!lpAppName) return CopyList(SectionsOf(index), lpReturnedString, nSize);
    if (!lpKeyName) return CopyList(KeysOf(index, lpAppName), lpReturnedString, nSize);
    std::optional<std::string_view> value = ValueOf(index, lpAppName, lpKeyName);
    return CopyOut(value ? *value : fallback, lpReturnedString, nSize);
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                LPCSTR lpFileName) {
    if (!lpAppName || !lpFileName || !*lpFileName) return FALSE;
    std::string path = platform::files::Resolve(lpFileName);

    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists &&
        (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        return FALSE;  // a folder or a read-only file
    }
    std::optional<std::string> data =
        exists ? platform::files::ReadFile(path, &st, kLargestFile) : std::string();
    if (!data) {
        if (errno == EFBIG) SayTooLarge(path, st.st_size, "nothing is written to it");
        return FALSE;
    }
    // Removing what is not there leaves the file as it is.
    if (!lpKeyName || !lpString) {
        const Index index = IndexOf(*data);
        size_t header = FindSection(index, lpAppName);
        if (header == index.size()) return TRUE;
        if (lpKeyName && FindKey(index, header, lpKeyName) == index.size()) return TRUE;
    }
    std::string out = platform::profile::WriteValue(*data, lpAppName, lpKeyName, lpString);
    return platform::files::ReplaceFile(path, out) ? TRUE : FALSE;
}
