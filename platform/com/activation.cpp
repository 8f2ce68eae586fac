/*
 * Stands in for the COM runtime's module loading, class activation, apartment counting and task
 * memory. Modules are records keyed by canonical path, and each record's address serves as its
 * HMODULE; LoadLibraryA counts loads and FreeLibrary closes the library at zero. CoGetClassObject
 * looks first in the classes registered at run time, then follows the registry's InprocServer32
 * path. It serves the categories manager from this library and otherwise loads the server and
 * calls its DllGetClassObject. Loaded servers stay in g_servers until CoFreeUnusedLibraries finds
 * them unloadable.
 */
#include "platform/com/activation.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/regularfile.h"
#include "platform/com/bstr.h"
#include "platform/com/comcat.h"
#include "platform/com/guid.h"
#include "platform/com/internal.h"
#include "platform/com/object.h"
#include "platform/registry/registry.h"

namespace {

using platform::com::GuidToString;

// ---- modules ----

struct Module {
    std::string path;
    void* dl = nullptr;  // set while loaded by LoadLibraryA
    // Counts LoadLibraryA calls not yet matched by FreeLibrary; dl is closed when the count drops
    // to 0, but the record stays.
    int loads = 0;
};

std::mutex g_moduleMutex;
// Records live for the whole process so that handles stay comparable.
std::vector<std::unique_ptr<Module>>& Modules() {
    static auto* modules = new std::vector<std::unique_ptr<Module>>();
    return *modules;
}

std::string Canonical(const std::string& path) {
    char buf[PATH_MAX];
    // A path that realpath cannot resolve, such as a missing file, is kept as given and matched as
    // text.
    if (::realpath(path.c_str(), buf)) return buf;
    return path;
}

// Under g_moduleMutex.
Module* RecordFor(const std::string& canonicalPath) {
    for (auto& m : Modules()) {
        // This is a linear search; a new path appends a record with no loader handle and no loads.
        if (m->path == canonicalPath) return m.get();
    }
    Modules().push_back(std::make_unique<Module>());
    Modules().back()->path = canonicalPath;
    return Modules().back().get();
}

Module* FromHandle(HMODULE h) {
    for (auto& m : Modules()) {
        // A handle is a record's address, so an unknown or null handle gives nullptr.
        if (reinterpret_cast<HMODULE>(m.get()) == h) return m.get();
    }
    return nullptr;
}

std::string ExecutablePath() {
    char buf[PATH_MAX];
    // readlink does not add a terminator, so the length it returns places one; the buffer is read
    // one short to leave room for it.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return buf;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    // A path without a slash is taken to lie in ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// "quixcore.DLL" -> "libquixcore.so"; other names unchanged.
std::string SharedLibraryName(const std::string& name) {
    // A name of four characters or fewer is left unchanged; ".dll" is matched without regard to
    // case, so "Foo.Dll" becomes "libFoo.so".
    if (name.size() > 4) {
        std::string ext = name.substr(name.size() - 4);
        for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".dll") return "lib" + name.substr(0, name.size() - 4) + ".so";
    }
    return name;
}

// ---- class objects and server libraries ----

struct Registration {
    DWORD cookie;
    CLSID clsid;
    platform::com::ComPtr<IUnknown> object;
};

std::mutex g_classMutex;
// Never destroyed: a registration left at the end of the process is not released, since the
// library its object came from may be gone by then.
std::vector<Registration>& g_registered = *new std::vector<Registration>();
DWORD g_nextCookie = 1;
// Keyed by the server path as the registry spells it, so one library reached by two spellings gets
// two entries here, while LoadLibraryA maps both to one record.
std::map<std::string, HMODULE> g_servers;  // loaded server libraries by path

// Kept per thread: initializing one thread does not count for another.
thread_local int t_initCount = 0;

std::string ClsidKey(REFCLSID clsid) {
    return "CLSID\\" + GuidToString(clsid);
}

// ---- task memory ----

// A static of this library.
class TaskAllocator final : public platform::com::UncountedObject<IMalloc> {
public:
    void* GetInterface(REFIID riid) override {
        if (riid == IID_IUnknown || riid == IID_IMalloc) return static_cast<IMalloc*>(this);
        return nullptr;
    }
    void* Alloc(std::size_t cb) override { return CoTaskMemAlloc(cb); }
    void* Realloc(void* pv, std::size_t cb) override { return CoTaskMemRealloc(pv, cb); }
    void Free(void* pv) override { CoTaskMemFree(pv); }
    // malloc_usable_size may be larger than the size asked for.
    std::size_t GetSize(void* pv) override { return pv ? ::malloc_usable_size(pv) : 0; }
    int DidAlloc(void*) override { return -1; }
    void HeapMinimize() override {}
};

}  // namespace

// ---- modules ----

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) return nullptr;
    std::string name = lpLibFileName;
    std::vector<std::string> candidates;
    // A name with a slash is used as it stands; a bare name is tried as lib*.so beside the
    // executable first, then through the loader's search path.
    if (name.find('/') != std::string::npos) {
        candidates.push_back(name);
    } else {
        std::string so = SharedLibraryName(name);
        candidates.push_back(FolderOf(ExecutablePath()) + "/" + so);
        candidates.push_back(so);
    }
    for (const auto& candidate : candidates) {
        // A module's path comes from the registry or a caller: a pipe or a device in its place is
        // not handed to the loader, whose open would wait on it.
        if (candidate.find('/') != std::string::npos) {
            // Only paths with a slash are checked here, since a bare name is resolved by the
            // loader itself.
            const int fd = platform::base::OpenRegularFile(candidate, nullptr);
            if (fd < 0) continue;
            ::close(fd);
        }
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so they are reached
        // through GetProcAddress.
        void* dl = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!dl) continue;
        std::string path = candidate;
        if (candidate.find('/') == std::string::npos) {
            // Found through the search path: ask the loader where it came from.
            link_map* map = nullptr;
            if (::dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) {
                path = map->l_name;
            }
        }
        std::lock_guard lock(g_moduleMutex);
        Module* m = RecordFor(Canonical(path));
        // The record holds one loader reference, so a second dlopen of a loaded library is closed
        // again; loads counts the LoadLibraryA calls instead.
        if (m->dl) {
            ::dlclose(dl);  // already held once; keep one loader reference per record
        } else {
            m->dl = dl;
        }
        ++m->loads;
        return reinterpret_cast<HMODULE>(m);
    }
    return nullptr;
}

BOOL FreeLibrary(HMODULE h) {
    void* toClose = nullptr;
    {
        std::lock_guard lock(g_moduleMutex);
        Module* m = FromHandle(h);
        // A handle whose loads are already at 0 gives FALSE.
        if (!m || m->loads == 0) return FALSE;
        if (--m->loads == 0) {
            toClose = m->dl;
            m->dl = nullptr;
        }
    }
    if (toClose) ::dlclose(toClose);
    return TRUE;
}

void* GetProcAddress(HMODULE h, LPCSTR lpProcName) {
    if (!lpProcName) return nullptr;
    std::string path;
    void* dl = nullptr;
    {
        std::lock_guard lock(g_moduleMutex);
        Module* m = FromHandle(h);
        if (!m) return nullptr;
        dl = m->dl;
        path = m->path;
    }
    if (dl) return ::dlsym(dl, lpProcName);
    // A record without a loader handle, such as one made by ModuleOfAddress, is looked up with
    // RTLD_NOLOAD. This finds the library only if it is already in the process and never loads it;
    // the temporary reference is closed before returning.
    void* ref = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!ref) return nullptr;
    void* sym = ::dlsym(ref, lpProcName);
    ::dlclose(ref);
    return sym;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    // A null handle means the executable.
    std::string path = hModule ? platform::com::ModulePath(hModule) : ExecutablePath();
    if (!lpFilename || nSize == 0 || path.empty()) return 0;
    // Copies at most nSize - 1 bytes plus a terminator: with nSize 5 and a 10-byte path, 4 bytes
    // are copied and 4 is returned.
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(path.size(), nSize - 1));
    std::memcpy(lpFilename, path.data(), n);
    lpFilename[n] = 0;
    return n;
}

namespace platform::com {

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info{};
    // dladdr fails for an address outside every loaded object.
    if (!::dladdr(address, &info) || !info.dli_fname) return nullptr;
    std::string path = info.dli_fname;
    // An empty file name, or one without a slash, is taken to be the executable.
    if (path.empty() || path.find('/') == std::string::npos) path = ExecutablePath();
    std::lock_guard lock(g_moduleMutex);
    // Makes a record with no loads if there is none, so the handle works with ModulePath and
    // GetProcAddress.
    return reinterpret_cast<HMODULE>(RecordFor(Canonical(path)));
}

std::string ModulePath(HMODULE module) {
    std::lock_guard lock(g_moduleMutex);
    Module* m = FromHandle(module);
    return m ? m->path : std::string();
}

std::string SystemServerPath() {
    // The address of this very function locates the library that this code is linked into.
    return ModulePath(ModuleOfAddress(reinterpret_cast<const void*>(&SystemServerPath)));
}

HRESULT RegisterSystemClasses() {
    std::string key = ClsidKey(CLSID_StdComponentCategoriesMgr);
    std::string server = SystemServerPath();
    auto current = platform::registry::ReadString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "");
    // When the entry already names this library, nothing is written.
    if (current && *current == server) return S_OK;
    if (platform::registry::WriteString(HKEY_CLASSES_ROOT, key, "",
                                        "Component Categories Manager") != ERROR_SUCCESS ||
        platform::registry::WriteString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "", server) !=
            ERROR_SUCCESS ||
        platform::registry::WriteString(HKEY_CLASSES_ROOT, key + "\\InprocServer32",
                                        "ThreadingModel", "Both") != ERROR_SUCCESS) {
        // Stops at the first failed write; the writes made before it stay.
        return REGDB_E_WRITEREGDB;
    }
    return S_OK;
}

}  // namespace platform::com

// ---- apartments ----

HRESULT CoInitialize(void*) {
    return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD) {
    // The first call on a thread gives S_OK and later calls give S_FALSE; the model argument is
    // ignored.
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // An unmatched call does nothing; the last matching call frees the unloadable servers.
    if (t_initCount == 0) return;
    if (--t_initCount == 0) CoFreeUnusedLibraries();
}

// ---- activation ----

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD, DWORD, DWORD* lpdwRegister) {
    if (!pUnk || !lpdwRegister) return E_INVALIDARG;
    platform::com::ComPtr<IUnknown> object(pUnk);
    std::lock_guard lock(g_classMutex);
    DWORD cookie = g_nextCookie++;
    g_registered.push_back({cookie, rclsid, std::move(object)});
    *lpdwRegister = cookie;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) {
    platform::com::ComPtr<IUnknown> object;  // released outside the lock
    {
        std::lock_guard lock(g_classMutex);
        for (auto it = g_registered.begin(); it != g_registered.end(); ++it) {
            if (it->cookie == dwRegister) {
                object = std::move(it->object);
                g_registered.erase(it);
                break;
            }
        }
    }
    // An unknown cookie gives E_INVALIDARG.
    return object ? S_OK : E_INVALIDARG;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    {
        std::unique_lock lock(g_classMutex);
        for (const auto& r : g_registered) {
            if (r.clsid == rclsid) {
                platform::com::ComPtr<IUnknown> object = r.object;
                // The lock is dropped before QueryInterface, so the object's code runs without
                // g_classMutex held.
                lock.unlock();
                return object->QueryInterface(riid, ppv);
            }
        }
    }
    // Run-time registrations answer any context; the registry is consulted only with
    // CLSCTX_INPROC_SERVER.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    auto server = platform::registry::ReadString(HKEY_CLASSES_ROOT,
                                                 ClsidKey(rclsid) + "\\InprocServer32", "");
    if (!server || server->empty()) return REGDB_E_CLASSNOTREG;
    // A server path equal to this library means a class implemented here, and the categories
    // manager is the only one.
    if (*server == platform::com::SystemServerPath()) {
        if (rclsid == CLSID_StdComponentCategoriesMgr) {
            return platform::com::internal::CategoriesManagerFactory()->QueryInterface(riid, ppv);
        }
        return REGDB_E_CLASSNOTREG;
    }
    HMODULE module = nullptr;
    {
        std::lock_guard lock(g_classMutex);
        auto it = g_servers.find(*server);
        if (it != g_servers.end()) module = it->second;
    }
    if (!module) {
        module = LoadLibraryA(server->c_str());
        if (!module) return CO_E_DLLNOTFOUND;
        std::lock_guard lock(g_classMutex);
        auto [it, inserted] = g_servers.emplace(*server, module);
        // Two threads may load the same server at once; the one that loses frees its own load and
        // uses the stored entry, so each path keeps one load.
        if (!inserted) {
            FreeLibrary(module);
            module = it->second;
        }
    }
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    // A library without DllGetClassObject stays loaded and stays in g_servers.
    if (!get) return CO_E_ERRORINDLL;
    return get(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    platform::com::ComPtr<IClassFactory> factory;
    HRESULT hr =
        CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.outVoid());
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(pUnkOuter, riid, ppv);
}

void CoFreeUnusedLibraries() {
    // The entries are copied so that DllCanUnloadNow runs without g_classMutex held.
    std::vector<std::pair<std::string, HMODULE>> servers;
    {
        std::lock_guard lock(g_classMutex);
        servers.assign(g_servers.begin(), g_servers.end());
    }
    for (const auto& [path, module] : servers) {
        auto canUnload =
            reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
        // Only a server that answers exactly S_OK is freed; any other answer keeps it loaded.
        if (!canUnload || canUnload() != S_OK) continue;
        {
            std::lock_guard lock(g_classMutex);
            g_servers.erase(path);
        }
        FreeLibrary(module);
    }
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    std::string progId = platform::com::Utf8FromWide(lpszProgID);
    // An empty ProgID fails; otherwise the default value of the ProgID's CLSID key must parse as a
    // GUID.
    if (progId.empty()) return CO_E_CLASSSTRING;
    auto text = platform::registry::ReadString(HKEY_CLASSES_ROOT, progId + "\\CLSID", "");
    if (!text) return CO_E_CLASSSTRING;
    auto clsid = platform::com::ParseGuid(*text);
    if (!clsid) return CO_E_CLASSSTRING;
    *lpclsid = *clsid;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    auto text = platform::registry::ReadString(HKEY_CLASSES_ROOT, ClsidKey(clsid) + "\\ProgID", "");
    if (!text) return REGDB_E_CLASSNOTREG;
    std::u16string w = platform::com::Utf16(*text);
    // The size counts the terminator: a 10-character ProgID takes 22 bytes. The caller frees the
    // string with CoTaskMemFree.
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (!p) return E_OUTOFMEMORY;
    std::memcpy(p, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    *lplpszProgID = p;
    return S_OK;
}

// ---- task memory ----

void* CoTaskMemAlloc(std::size_t cb) {
    // A size of 0 is raised to 1, so a successful call returns a block rather than leaving the
    // result to malloc's size-0 rules.
    return std::malloc(cb ? cb : 1);
}
void* CoTaskMemRealloc(void* pv, std::size_t cb) {
    // Asking for 1 instead of 0 keeps the result a live block rather than leaving it to realloc's
    // size-0 rules.
    return std::realloc(pv, cb ? cb : 1);
}
void CoTaskMemFree(void* pv) {
    std::free(pv);
}

HRESULT CoGetMalloc(DWORD dwMemContext, IMalloc** ppMalloc) {
    if (!ppMalloc) return E_INVALIDARG;
    // Only MEMCTX_TASK is served; every successful call hands out the same static allocator.
    if (dwMemContext != MEMCTX_TASK) {
        *ppMalloc = nullptr;
        return E_INVALIDARG;
    }
    static TaskAllocator allocator;
    *ppMalloc = &allocator;
    return S_OK;
}
