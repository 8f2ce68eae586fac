/*
 * Exercises in-process activation against the fixture's registry: a server library is registered
 * with `RegisterServer`, found by ProgID or CLSID, and asked for objects through its exported
 * class object. Libraries are loaded on first creation and dropped by `CoFreeUnusedLibraries` once
 * no object is alive, so each test starts with none loaded. The tests also cover the error codes
 * for unregistered, missing and unusable libraries, class objects registered in the process,
 * module lookup, and refusing a pipe or device that sits where a module should be.
 */
#include "platform/com/activation.h"

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/resources.h"
#include "platform/com/typeinfo.h"
#include "tests/platform/com/com_test_support.h"
#include "tests/support/test_support.h"

using com_test::kCounterClsid;
using platform::com::ComPtr;
using platform::com::Utf16;

class Activation : public com_test::RegistryTest {
protected:
    // No test leaves a server library loaded for the next one.
    void TearDown() override {
        CoFreeUnusedLibraries();
        com_test::RegistryTest::TearDown();
    }
};

TEST_F(Activation, CreatesAnObjectByProgIdThroughTheServersExportAndUnloadsItWhenUnused) {
    // The ProgID is registered with one case and looked up with another, and the lookup still
    // finds it. This registration gives no way back from the class to a ProgID.
    RegisterServer(kCounterClsid, TEST_SERVER_PATH, "Test.Counter");
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(Utf16("test.counter").c_str(), &clsid), S_OK);
    EXPECT_EQ(clsid, kCounterClsid);
    LPOLESTR progId = nullptr;
    EXPECT_EQ(ProgIDFromCLSID(kCounterClsid, &progId), REGDB_E_CLASSNOTREG);

    ComPtr<IUnknown> a, b;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, a.outVoid()),
              S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, b.outVoid()),
              S_OK);
    // Loading the already loaded server returns its handle and raises its count, which
    // `FreeLibrary` then undoes so that only live objects keep it loaded. The server's export
    // reports the number of its objects alive: the two just made.
    HMODULE module = LoadLibraryA(TEST_SERVER_PATH);
    auto objects = reinterpret_cast<int (*)()>(GetProcAddress(module, "TestServerObjects"));
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects(), 2);
    FreeLibrary(module);

    ComPtr<IUnknown> other;
    // An interface the object does not give yields E_NOINTERFACE, and a non-null outer object
    // yields CLASS_E_NOAGGREGATION; neither fills `other`.
    EXPECT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, other.outVoid()),
        E_NOINTERFACE);
    EXPECT_EQ(CoCreateInstance(clsid, a.get(), CLSCTX_INPROC_SERVER, IID_IUnknown, other.outVoid()),
              CLASS_E_NOAGGREGATION);

    // Unloading is tried while a and b still hold objects, and again after both are released.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(Loaded(TEST_SERVER_PATH)) << "objects are alive";
    a.reset();
    b.reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded(TEST_SERVER_PATH));
}

TEST_F(Activation, ReportsWhyAClassCannotBeCreated) {
    ComPtr<IUnknown> p;
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(Utf16("No.Such.Class").c_str(), &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(
        CoCreateInstance(kCounterClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.outVoid()),
        REGDB_E_CLASSNOTREG);

    RegisterServer(kCounterClsid, dir / "missing.so", "");
    EXPECT_EQ(
        CoCreateInstance(kCounterClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.outVoid()),
        CO_E_DLLNOTFOUND);

    // The library loads but does not serve as a class server, so creation fails with
    // CO_E_ERRORINDLL and leaves `p` null.
    RegisterServer(kCounterClsid, TEST_PLAIN_PATH, "");
    EXPECT_EQ(
        CoCreateInstance(kCounterClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.outVoid()),
        CO_E_ERRORINDLL);
    EXPECT_EQ(p.get(), nullptr);

    // The server knows only its own class.
    constexpr CLSID kOther{0x6C1A00FF, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0xC0, 0xDE}};
    RegisterServer(kOther, TEST_SERVER_PATH, "");
    EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.outVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
}

namespace {

// Lives on the stack, so `Release` only counts down and never deletes, letting the test see
// whether registration and revoke balance their references. `CreateInstance` always returns
// E_ABORT, which marks that this factory, not the registered library, answered.
class FixedFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT CreateInstance(IUnknown*, REFIID, void**) override { return E_ABORT; }
    HRESULT LockServer(BOOL) override { return S_OK; }
    ULONG refs = 1;
};

}  // namespace

TEST_F(Activation, PrefersClassObjectsRegisteredInTheProcess) {
    RegisterServer(kCounterClsid, TEST_SERVER_PATH, "");
    FixedFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kCounterClsid, &factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    ComPtr<IUnknown> p;
    EXPECT_EQ(
        CoCreateInstance(kCounterClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.outVoid()),
        E_ABORT);
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    // Revoking returns the count to 1, so every reference that registration took has been
    // released. The cookie is then unknown, and creation falls back to the registered server.
    EXPECT_EQ(factory.refs, 1u);
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    EXPECT_EQ(
        CoCreateInstance(kCounterClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.outVoid()),
        S_OK);
}

TEST(Modules, NameTheirFilesAndFindOnlyExportedSymbols) {
    HMODULE module = LoadLibraryA(TEST_SERVER_PATH);
    ASSERT_NE(module, nullptr);
    char path[4096];
    ASSERT_GT(GetModuleFileNameA(module, path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), platform::com::ModulePath(module));
    EXPECT_NE(GetProcAddress(module, "DllGetClassObject"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "PlainLibraryAnswer"), nullptr);
    // Loading an already loaded module returns the same handle and adds a count, so it takes two
    // frees to succeed before a third fails.
    EXPECT_EQ(LoadLibraryA(TEST_SERVER_PATH), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(LoadLibraryA("/no/such/library.so"), nullptr);
    // The module of an address in this program is the program itself.
    char self[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    // `LoadLibraryA` is implemented in the library at `SystemServerPath()`, so the module holding
    // its address is that library, not the test program.
    HMODULE program = platform::com::ModuleOfAddress(reinterpret_cast<const void*>(&LoadLibraryA));
    EXPECT_NE(platform::com::ModulePath(program), std::string(self)) << "that is the COM library";
    EXPECT_EQ(platform::com::ModulePath(program), platform::com::SystemServerPath());
}

// A module's or a type library's path comes from the registry: a pipe in its place (or a device)
// is refused at once, never handed to the loader or read, which would wait at its open for good.
TEST_F(Activation, APipeOrADeviceInAModulesPlaceIsRefusedWithoutWaitingAtIt) {
    // The pipe records whether anyone opened it. The loader, the resource reader, `LoadTypeLib`
    // (also with a "\2" index suffix) and activation must each refuse both paths without opening
    // them.
    testing_support::WatchedPipe pipe(dir / "server.so", testing_support::kPipePatience);
    for (const std::string& path : {pipe.path(), std::string("/dev/zero")}) {
        EXPECT_EQ(LoadLibraryA(path.c_str()), nullptr) << path;
        EXPECT_FALSE(platform::com::ReadModuleResource(path, "TYPELIB", 1)) << path;
        ComPtr<ITypeLib> lib;
        EXPECT_EQ(LoadTypeLib(Utf16(path).c_str(), lib.out()), TYPE_E_CANTLOADLIBRARY) << path;
        EXPECT_EQ(LoadTypeLib(Utf16(path + "\\2").c_str(), lib.out()), TYPE_E_CANTLOADLIBRARY)
            << path;
        RegisterServer(kCounterClsid, path, "");
        ComPtr<IUnknown> p;
        EXPECT_EQ(CoCreateInstance(kCounterClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   p.outVoid()),
                  CO_E_DLLNOTFOUND)
            << path;
    }
    EXPECT_FALSE(pipe.Opened()) << "the pipe was waited on";
}
