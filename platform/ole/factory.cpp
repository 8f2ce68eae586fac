/*
 * Class factories of the module join the module state's list when constructed and leave it when
 * destroyed. AfxDllGetClassObject finds a factory there by class id and hands out its
 * IClassFactory, whose CreateInstance makes an object of the runtime class and queries it for the
 * interface asked for. UpdateRegistry and UpdateRegistryAll write or delete the class keys under
 * HKEY_CLASSES_ROOT, and the free functions register controls, property pages and type libraries.
 * AfxDllCanUnloadNow answers S_OK only when no object, lock or pending work of the module remains.
 */
#include "platform/ole/factory.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/thread.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "platform/win/inputwatch.h"
#include "platform/win/paint.h"
#include "platform/win/winmsg.h"

using platform::com::GuidToString;
using platform::registry::WriteString;

COleObjectFactory::COleObjectFactory(REFCLSID clsid, const CRuntimeClass* pRuntimeClass,
                                     BOOL bMultiInstance, LPCSTR lpszProgID)
    : m_clsid(clsid),
      m_pRuntimeClass(pRuntimeClass),
      m_bMultiInstance(bMultiInstance),
      m_lpszProgID(lpszProgID) {
    // The list is changed only under its mutex, so a lookup on another thread never sees it
    // half-changed; the destructor removes the factory from the same static module state.
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    std::lock_guard lock(state->m_factoryMutex);
    state->m_factories.push_back(this);
}

COleObjectFactory::~COleObjectFactory() {
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    std::lock_guard lock(state->m_factoryMutex);
    auto& list = state->m_factories;
    // Erase-remove drops every entry equal to this; when the factory is absent nothing changes.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister) {
    // A missing key counts as removed (see AfxOleUnregisterClass), so unregistering twice still
    // succeeds.
    if (!bRegister) return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
    std::string key = "CLSID\\" + GuidToString(m_clsid);
    bool ok = WriteString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "",
                          AfxGetModuleFileName()) == ERROR_SUCCESS;
    // The ProgID keys are written only after the server path succeeded, in both directions: the
    // class key's ProgID names the ProgID, and the ProgID's CLSID names the class.
    if (ok && m_lpszProgID) {
        ok = WriteString(HKEY_CLASSES_ROOT, key + "\\ProgID", "", m_lpszProgID) == ERROR_SUCCESS &&
             WriteString(HKEY_CLASSES_ROOT, std::string(m_lpszProgID) + "\\CLSID", "",
                         GuidToString(m_clsid)) == ERROR_SUCCESS;
    }
    return ok ? TRUE : FALSE;
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
    // The list is copied under the lock and the lock is released before the registry writes, so a
    // factory made or destroyed meanwhile cannot disturb the loop; the first failure stops it, and
    // later factories are left untouched.
    std::vector<COleObjectFactory*> factories;
    {
        AFX_MODULE_STATE* state = AfxGetModuleState();
        std::lock_guard lock(state->m_factoryMutex);
        factories = state->m_factories;
    }
    for (COleObjectFactory* f : factories) {
        if (!f->UpdateRegistry(bRegister)) return FALSE;
    }
    return TRUE;
}

void* COleObjectFactory::GetInterface(REFIID riid) {
    // Both interfaces are answered with the IClassFactory base; any other riid gives nullptr.
    if (riid == IID_IUnknown || riid == IID_IClassFactory) return static_cast<IClassFactory*>(this);
    return nullptr;
}

HRESULT COleObjectFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
    // The out pointer is cleared first, so every later failure leaves the caller a null pointer.
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    if (!m_pRuntimeClass) return E_UNEXPECTED;
    CCmdTarget* object = nullptr;
    // No exception crosses the COM boundary: bad_alloc becomes E_OUTOFMEMORY, anything else
    // E_UNEXPECTED, and a null object also counts as out of memory.
    try {
        object = m_pRuntimeClass->CreateObject();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->ExternalQueryInterface(riid, ppvObject);
    // The new object's first reference is the factory's; the caller's interface keeps it alive
    // (a failed query ends it here).
    object->InternalRelease();
    return hr;
}

HRESULT COleObjectFactory::LockServer(BOOL fLock) {
    if (fLock) {
        AfxOleLockApp();
    } else {
        AfxOleUnlockApp();
    }
    return S_OK;
}

HRESULT AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // The lock stays held through QueryInterface, so a factory's destructor cannot remove it while
    // it answers; the first factory with the class id wins.
    std::lock_guard lock(state->m_factoryMutex);
    for (COleObjectFactory* f : state->m_factories) {
        if (f->GetClassID() == rclsid) return f->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

namespace {

// Every kind of work of the module that can still run the module's code after its last object
// and lock have gone. The host unloads a library that answers S_OK at once, so a library that
// answered so while one of these is pending would leave the host a call into code that is gone.
// Each counts this module's own (each module links its own copy of these layers); the window
// layer's terms are read on the user-interface thread, the one the host frees libraries on.
struct PendingWork {
    const char* what;
    // Returns how much of this kind of work is pending for this module; any nonzero count keeps it
    // loaded.
    std::size_t (*count)();
};
constexpr PendingWork kPendingWork[] = {
    {"calls queued for the user-interface thread", &platform::win::QueuedCallCount},
    {"timers", &platform::win::TimerCount},
    {"worker threads", &platform::base::WorkerThreadCount},
    // The input watches are counted for the whole process (the drawing library a control links
    // holds them), so a watch of another module also keeps this one loaded until it ends.
    {"input watches", &platform::win::InputWatchCount},
};

}  // namespace

HRESULT AfxDllCanUnloadNow() {
    // Live objects and locks are checked first, then each kind of pending work in table order.
    if (!AfxOleCanExitApp()) return S_FALSE;
    for (const PendingWork& work : kPendingWork) {
        if (work.count() > 0) return S_FALSE;
    }
    return S_OK;
}

namespace {

// Opens or creates the key only so that it exists, and closes the handle at once.
bool CreateKey(const std::string& path) {
    HKEY key;
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Writes the type name as the class key's default value, the module path under InprocServer32 and,
// with afxRegApartmentThreading, ThreadingModel "Apartment"; an empty module path fails before
// anything is written, and keyOut is set even when a write failed.
bool RegisterClassKey(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName, int nRegFlags,
                      std::string* keyOut) {
    std::string key = "CLSID\\" + GuidToString(clsid);
    std::string path = platform::com::ModulePath(hInstance);
    if (path.empty()) return false;
    bool ok = WriteString(HKEY_CLASSES_ROOT, key, "", AfxLoadString(idTypeName)) == ERROR_SUCCESS &&
              WriteString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "", path) == ERROR_SUCCESS;
    if (ok && (nRegFlags & afxRegApartmentThreading)) {
        ok = WriteString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel",
                         "Apartment") == ERROR_SUCCESS;
    }
    *keyOut = key;
    return ok;
}

}  // namespace

BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCSTR pszProgID,
                                UINT idTypeName, UINT idBitmap, int nRegFlags, DWORD dwMiscStatus,
                                REFGUID tlid, WORD wVerMajor, WORD wVerMinor) {
    std::string key;
    if (!RegisterClassKey(hInstance, clsid, idTypeName, nRegFlags, &key)) return FALSE;
    std::string typeName = AfxLoadString(idTypeName);
    std::string path = platform::com::ModulePath(hInstance);
    // Two WORDs need at most "65535.65535", eleven characters and a zero; versions 1 and 0 give
    // "1.0".
    char version[32];
    std::snprintf(version, sizeof version, "%u.%u", wVerMajor, wVerMinor);
    // The chain stops at the first failed write and keeps the keys already written;
    // ToolboxBitmap32 holds the path, a comma and the bitmap id, e.g. "<path>, 1" for idBitmap 1,
    // and MiscStatus\1 holds dwMiscStatus in decimal.
    bool ok = CreateKey(key + "\\Control") &&
              WriteString(HKEY_CLASSES_ROOT, key + "\\ToolboxBitmap32", "",
                          path + ", " + std::to_string(idBitmap)) == ERROR_SUCCESS &&
              WriteString(HKEY_CLASSES_ROOT, key + "\\MiscStatus", "", "0") == ERROR_SUCCESS &&
              WriteString(HKEY_CLASSES_ROOT, key + "\\MiscStatus\\1", "",
                          std::to_string(dwMiscStatus)) == ERROR_SUCCESS &&
              WriteString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "", GuidToString(tlid)) ==
                  ERROR_SUCCESS &&
              WriteString(HKEY_CLASSES_ROOT, key + "\\Version", "", version) == ERROR_SUCCESS;
    // With afxRegInsertable, both the class key and the ProgID key get an Insertable subkey.
    if (ok && (nRegFlags & afxRegInsertable)) ok = CreateKey(key + "\\Insertable");
    if (ok && pszProgID) {
        ok = WriteString(HKEY_CLASSES_ROOT, key + "\\ProgID", "", pszProgID) == ERROR_SUCCESS &&
             WriteString(HKEY_CLASSES_ROOT, pszProgID, "", typeName) == ERROR_SUCCESS &&
             WriteString(HKEY_CLASSES_ROOT, std::string(pszProgID) + "\\CLSID", "",
                         GuidToString(clsid)) == ERROR_SUCCESS;
        if (ok && (nRegFlags & afxRegInsertable)) {
            ok = CreateKey(std::string(pszProgID) + "\\Insertable");
        }
    }
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName,
                                     int nRegFlags) {
    std::string key;
    // A property page gets only the class key, the server path and the threading model.
    return RegisterClassKey(hInstance, clsid, idTypeName, nRegFlags, &key) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCSTR pszProgID) {
    // A key that is already missing counts as deleted.
    auto gone = [](LONG r) { return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND; };
    std::string key = "CLSID\\" + GuidToString(clsid);
    bool ok = gone(RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str()));
    // The ProgID tree is deleted even when the class key deletion failed, because that call is
    // evaluated before `&& ok`.
    if (pszProgID && *pszProgID) ok = gone(RegDeleteTreeA(HKEY_CLASSES_ROOT, pszProgID)) && ok;
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCSTR pszFileName,
                           LPCSTR pszHelpDir) {
    // Without a file name, the type library is loaded from the module itself.
    std::string path =
        pszFileName ? std::string(pszFileName) : platform::com::ModulePath(hInstance);
    if (path.empty()) return FALSE;
    std::u16string wide = platform::com::Utf16(path);
    platform::com::ComPtr<ITypeLib> lib;
    if (FAILED(LoadTypeLib(wide.c_str(), lib.out()))) return FALSE;
    TLIBATTR* attr = nullptr;
    // Registration happens only when the loaded library's guid is tlid; a mismatch or a failed
    // GetLibAttr leaves hr at E_FAIL.
    bool same = SUCCEEDED(lib->GetLibAttr(&attr)) && attr->guid == tlid;
    if (attr) lib->ReleaseTLibAttr(attr);
    HRESULT hr = E_FAIL;
    if (same) {
        // The help directory's UTF-16 copy stays alive in `help` while RegisterTypeLib reads it;
        // without one, nullptr is passed.
        std::u16string help = pszHelpDir ? platform::com::Utf16(pszHelpDir) : std::u16string();
        hr = RegisterTypeLib(lib.get(), wide.c_str(), pszHelpDir ? help.c_str() : nullptr);
    }
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid) {
    // Only the SYS_WIN32 registration of that version and locale is removed.
    return SUCCEEDED(UnRegisterTypeLib(tlid, wVerMajor, wVerMinor, lcid, SYS_WIN32)) ? TRUE : FALSE;
}
