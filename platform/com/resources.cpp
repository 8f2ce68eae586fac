/*
 * Reads named resource sections from 64-bit little-endian ELF module files with pread, without
 * loading them, and copies strings from a module's exported string table. ReadModuleResource
 * validates the ELF header, reads the section-name table, then scans the section headers for the
 * name ".kesto.rsrc.<type>.<id>" and returns that section's bytes. The HMODULE overload only turns
 * the module into its file path first. LoadStringA gets the table through StringTableOf, which
 * accepts the exported symbol only when dladdr places it in the module's own file.
 */
#include "platform/com/resources.h"

#include <dlfcn.h>
#include <elf.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/regularfile.h"
#include "platform/com/activation.h"

namespace platform::com {

namespace {

// Fills all of size bytes, looping over short reads and retrying on EINTR; a read of 0 (end of
// file) or any other error returns false, so a truncated file fails instead of leaving out partly
// filled.
bool ReadAt(int fd, std::uint64_t offset, void* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, static_cast<char*>(out) + done, size - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A descriptor closed at the end of its scope.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> ReadModuleResource(const std::string& path, std::string_view type,
                                              int id) {
    // A pipe or a device in the module's place is refused, not waited on.
    const OpenFile file{platform::base::OpenRegularFile(path, nullptr)};
    if (file.fd < 0) return std::nullopt;
    const int in = file.fd;
    Elf64_Ehdr eh;
    if (!ReadAt(in, 0, &eh, sizeof eh)) return std::nullopt;
    // The header is checked before any of its offsets are used: e_shentsize must match Elf64_Shdr,
    // and e_shstrndx must name an existing header because it locates the section names.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) ||
        eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum) {
        return std::nullopt;
    }
    std::string names;
    {
        Elf64_Shdr strings;
        if (!ReadAt(in, eh.e_shoff + std::uint64_t{eh.e_shstrndx} * sizeof(Elf64_Shdr), &strings,
                    sizeof strings) ||
            strings.sh_size > (64u << 20)) {
            return std::nullopt;
        }
        names.resize(strings.sh_size);
        if (!ReadAt(in, strings.sh_offset, names.data(), names.size())) return std::nullopt;
    }
    // For example, type "TYPELIB" and id 1 give ".kesto.rsrc.TYPELIB.1".
    std::string wanted = ".kesto.rsrc." + std::string(type) + "." + std::to_string(id);
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        if (!ReadAt(in, eh.e_shoff + std::uint64_t{i} * sizeof(Elf64_Shdr), &sh, sizeof sh)) {
            return std::nullopt;
        }
        // A name offset past the table is skipped; c_str() ends the table with a zero, so a name
        // running to its end still stops there.
        if (sh.sh_name >= names.size()) continue;
        if (std::strcmp(names.c_str() + sh.sh_name, wanted.c_str()) != 0) continue;
        // The first section with the wanted name decides: one of the wrong type or too large ends
        // the search with nothing.
        if (sh.sh_type != SHT_PROGBITS || sh.sh_size > (256u << 20)) return std::nullopt;
        std::string data(sh.sh_size, '\0');
        if (!ReadAt(in, sh.sh_offset, data.data(), data.size())) return std::nullopt;
        return data;
    }
    return std::nullopt;
}

std::optional<std::string> ReadModuleResource(HMODULE module, std::string_view type, int id) {
    std::string path = ModulePath(module);
    if (path.empty()) return std::nullopt;
    return ReadModuleResource(path, type, id);
}

}  // namespace platform::com

namespace {

std::string CanonicalPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// The module's own string table: the exported table found through the module that is defined in
// the module's file (a search by name also finds the tables of the libraries it depends on).
const MODULESTRINGTABLE* StringTableOf(HINSTANCE module) {
    void* symbol = GetProcAddress(module, "KestoModuleStringTable");
    if (!symbol) return nullptr;
    Dl_info info{};
    if (!::dladdr(symbol, &info) || !info.dli_fname) return nullptr;
    std::string path = platform::com::ModulePath(module);
    if (path.empty() || CanonicalPath(info.dli_fname) != CanonicalPath(path)) return nullptr;
    return static_cast<const MODULESTRINGTABLE*>(symbol);
}

}  // namespace

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax <= 0) return 0;
    lpBuffer[0] = 0;
    const MODULESTRINGTABLE* table = StringTableOf(hInstance);
    if (!table) return 0;
    for (std::size_t i = 0; i < table->count; ++i) {
        // An entry with a null text is passed over, so a later entry with the same id can still
        // answer.
        if (table->entries[i].id != uID || !table->entries[i].text) continue;
        std::size_t length = std::strlen(table->entries[i].text);
        // One place is kept for the zero: with cchBufferMax 4 and text "hello", n is 3, the buffer
        // holds "hel" and 3 is returned.
        std::size_t n = std::min(length, static_cast<std::size_t>(cchBufferMax - 1));
        std::memcpy(lpBuffer, table->entries[i].text, n);
        lpBuffer[n] = 0;
        return static_cast<int>(n);
    }
    return 0;
}
