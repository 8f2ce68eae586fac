/*
 * Implements a control object that a container drives through COM interfaces, each answered by a
 * nested part that forwards to a COleControl method. Calls by name go through the control's
 * dispatch map, which also drives the stock properties and their persistence. Events go to the
 * sinks advised on the events connection point, and property notices go to IPropertyNotifySink
 * sinks. In-place activation creates a child window whose procedure turns mouse and focus messages
 * into events. The HIMETRIC extent, the pixel rectangle and the window handle are shared by the
 * sizing, activation and drawing code. The client site must be set before ambient properties or
 * activation can work, and InitializeIIDs must run before the primary interface or the events
 * point can be found.
 */
#include "platform/ole/olectl.h"

#include <strings.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/members.h"
#include "platform/com/object.h"
#include "platform/ole/connpt.h"
#include "platform/ole/oleauto.h"
#include "platform/win/paint.h"
#include "platform/win/windowpos.h"
#include "platform/win/winmsg.h"

using platform::com::ComPtr;
using platform::com::Query;
using platform::com::Variant;
using platform::ole::DispEntry;
using platform::ole::DispKind;

// ---- the interface parts ----

// Each part answers one more interface of the control; its IUnknown is the control's.
template <class Interface>
using Part = platform::com::InterfacePart<COleControl, Interface>;

// Holds one part per interface plus the two connection points. The control builds it in its
// constructor with a pointer to itself; no part can be used before that pointer is set.
struct COleControl::Parts {
    struct XDispatch final : Part<IDispatch> {
        HRESULT GetTypeInfoCount(UINT* p) override {
            if (!p) return E_POINTER;
            *p = m_pThis->GetTypeInfoCount();
            return S_OK;
        }
        HRESULT GetTypeInfo(UINT i, LCID lcid, ITypeInfo** pp) override {
            if (!pp) return E_POINTER;
            *pp = nullptr;
            // GetTypeInfoCount always reports 1, so only index 0 exists; it maps to the primary
            // dispatch interface's type information.
            if (i != 0) return DISP_E_BADINDEX;
            return m_pThis->GetTypeInfoOfGuid(lcid, m_pThis->m_piidPrimary, pp);
        }
        HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid,
                              DISPID* ids) override {
            return m_pThis->GetIDsOfNames(names, count, lcid, ids);
        }
        // The interface ID and locale are dropped here; the control's Invoke resolves the member
        // from its dispatch map alone.
        HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* info, UINT* argErr) override {
            return m_pThis->Invoke(id, flags, params, result, info, argErr);
        }
    } dispatch;

    struct XOleObject final : Part<IOleObject> {
        // Replaces the held site (a null site clears it) before notifying, so OnSetClientSite
        // already sees the new site; ambient queries and activation all read this site.
        HRESULT SetClientSite(IOleClientSite* site) override {
            m_pThis->m_pClientSite = ComPtr<IOleClientSite>(site);
            m_pThis->OnSetClientSite();
            return S_OK;
        }
        HRESULT GetClientSite(IOleClientSite** pp) override {
            if (!pp) return E_POINTER;
            *pp = ComPtr<IOleClientSite>(m_pThis->m_pClientSite).detach();
            return S_OK;
        }
        // Forgets the rectangle as well as the window, so SetControlSize and GetRectInContainer
        // stop acting on a stale position until the container places the control again.
        HRESULT Close(DWORD) override {
            m_pThis->InPlaceDeactivate();
            m_pThis->m_bHaveRect = FALSE;
            return S_OK;
        }
        HRESULT DoVerb(LONG verb, HWND parent, LPCRECT rect) override {
            return m_pThis->DoVerb(verb, parent, rect);
        }
        HRESULT EnumVerbs(IEnumOLEVERB** pp) override { return m_pThis->EnumVerbs(pp); }
        HRESULT GetUserClassID(CLSID* p) override { return m_pThis->GetClassID(p); }
        // The name comes from a string resource and is copied with its terminator into task
        // memory, which the caller frees with CoTaskMemFree.
        HRESULT GetUserType(DWORD, LPOLESTR* p) override {
            if (!p) return E_POINTER;
            std::u16string name = platform::com::Utf16(AfxLoadString(m_pThis->GetUserTypeNameID()));
            *p = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
            if (!*p) return E_OUTOFMEMORY;
            std::memcpy(*p, name.c_str(), (name.size() + 1) * sizeof(OLECHAR));
            return S_OK;
        }
        // Only the content aspect is accepted and negative sizes are refused. The size is stored
        // as HIMETRIC and does not move an open window.
        HRESULT SetExtent(DWORD aspect, SIZEL* size) override {
            if (!size) return E_POINTER;
            if (aspect != DVASPECT_CONTENT || size->cx < 0 || size->cy < 0) return E_INVALIDARG;
            m_pThis->m_extent = *size;
            return S_OK;
        }
        HRESULT GetExtent(DWORD aspect, SIZEL* size) override {
            if (!size) return E_POINTER;
            if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
            *size = m_pThis->m_extent;
            return S_OK;
        }
        HRESULT GetMiscStatus(DWORD, DWORD* p) override {
            if (!p) return E_POINTER;
            *p = m_pThis->GetMiscStatus();
            return S_OK;
        }
    } oleObject;

    struct XOleControl final : Part<IOleControl> {
        HRESULT OnAmbientPropertyChange(DISPID id) override {
            m_pThis->OnAmbientPropertyChange(id);
            return S_OK;
        }
        // Nested freezes count up and each unfreeze counts down, but never below zero. For
        // example, freeze, freeze, unfreeze leaves 1, so FireEvent still drops events.
        HRESULT FreezeEvents(BOOL freeze) override {
            m_pThis->m_nFreezeEvents += freeze ? 1 : (m_pThis->m_nFreezeEvents > 0 ? -1 : 0);
            return S_OK;
        }
    } oleControl;

    struct XInPlaceObject final : Part<IOleInPlaceObject> {
        // Fails while the control is not in-place active, because m_hWnd is null then.
        HRESULT GetWindow(HWND* p) override {
            if (!p) return E_POINTER;
            *p = m_pThis->m_hWnd;
            return *p ? S_OK : E_FAIL;
        }
        HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        HRESULT InPlaceDeactivate() override {
            m_pThis->InPlaceDeactivate();
            m_pThis->m_bHaveRect = FALSE;
            return S_OK;
        }
        HRESULT UIDeactivate() override {
            m_pThis->UIDeactivate();
            return S_OK;
        }
        // Only the position is required; the clip rectangle may be null, since OnSetObjectRects
        // ignores it.
        HRESULT SetObjectRects(LPCRECT pos, LPCRECT clip) override {
            if (!pos) return E_POINTER;
            return m_pThis->OnSetObjectRects(pos, clip) ? S_OK : E_FAIL;
        }
        HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    } inPlace;

    struct XPersistBag final : Part<IPersistPropertyBag> {
        HRESULT GetClassID(CLSID* p) override { return m_pThis->GetClassID(p); }
        // Resets every property through OnResetState. If that throws, E_FAIL is returned and the
        // modified flag is left as it was.
        HRESULT InitNew() override {
            try {
                m_pThis->OnResetState();
            } catch (const std::exception&) {
                return E_FAIL;
            }
            m_pThis->m_bModified = FALSE;
            return S_OK;
        }
        // Reads the _ConvertVBX marker first, so m_bConvertVBX is set only while DoPropExchange
        // runs. It is cleared again afterwards, even when the exchange throws.
        HRESULT Load(IPropertyBag* bag, IErrorLog* log) override {
            if (!bag) return E_POINTER;
            Variant marker;
            // Setting the type before Read asks the bag to return the marker as a boolean.
            marker.ptr()->vt = VT_BOOL;
            std::u16string name = platform::com::Utf16("_ConvertVBX");
            m_pThis->m_bConvertVBX = SUCCEEDED(bag->Read(name.c_str(), marker.ptr(), nullptr)) &&
                                     marker.vt() == VT_BOOL && marker.get().boolVal != 0;
            HRESULT hr = S_OK;
            try {
                CPropbagPropExchange px(bag, log, TRUE);
                m_pThis->DoPropExchange(&px);
            } catch (const std::exception&) {
                hr = E_FAIL;
            }
            m_pThis->m_bConvertVBX = FALSE;
            m_pThis->m_bModified = FALSE;
            return hr;
        }
        // The dirty flag is cleared only on a successful save, and only when the caller asks for
        // it; saveAll is passed on to the exchange.
        HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override {
            if (!bag) return E_POINTER;
            try {
                CPropbagPropExchange px(bag, nullptr, FALSE, saveAll);
                m_pThis->DoPropExchange(&px);
            } catch (const std::exception&) {
                return E_FAIL;
            }
            if (clearDirty) m_pThis->m_bModified = FALSE;
            return S_OK;
        }
    } persist;

    struct XConnPtContainer final : Part<IConnectionPointContainer> {
        Parts* parts;
        HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
            if (!pp) return E_POINTER;
            *pp = nullptr;
            platform::ole::ConnectionPoint* point = nullptr;
            // The events point is found only after InitializeIIDs has set a real event IID,
            // because GUID_NULL is never matched. If the event IID were IID_IPropertyNotifySink,
            // the notify point would win, because it is checked second.
            if (riid == m_pThis->m_piidEvents && riid != GUID_NULL) point = &parts->events;
            if (riid == IID_IPropertyNotifySink) point = &parts->propNotify;
            if (!point) return CONNECT_E_NOCONNECTION;
            *pp = point;
            point->AddRef();
            return S_OK;
        }
    } cpc;

    struct XSpecifyPages final : Part<ISpecifyPropertyPages> {
        // Copies the control's page list into task memory that the caller owns. An empty list
        // gives a zero count, a null array and S_OK.
        HRESULT GetPages(CAUUID* pages) override {
            if (!pages) return E_POINTER;
            ULONG count = 0;
            LPCLSID ids = m_pThis->GetPropPageIDs(count);
            pages->cElems = 0;
            pages->pElems = nullptr;
            if (count == 0) return S_OK;
            pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
            if (!pages->pElems) return E_OUTOFMEMORY;
            std::memcpy(pages->pElems, ids, count * sizeof(GUID));
            pages->cElems = count;
            return S_OK;
        }
    } pages;

    struct XPerPropertyBrowsing final : Part<IPerPropertyBrowsing> {
        HRESULT GetDisplayString(DISPID, BSTR*) override { return E_NOTIMPL; }
        // The optional-page flag that the control reports is discarded. When no page is mapped,
        // the class ID is set to GUID_NULL before the error is returned.
        HRESULT MapPropertyToPage(DISPID id, CLSID* clsid) override {
            if (!clsid) return E_POINTER;
            BOOL optional = FALSE;
            if (m_pThis->OnMapPropertyToPage(id, clsid, &optional)) return S_OK;
            *clsid = GUID_NULL;
            return PERPROP_E_NOPAGEAVAILABLE;
        }
    } browsing;

    struct XClassInfo final : Part<IProvideClassInfo> {
        // Returns the coclass type information, found by the control's class ID in the type
        // library for the neutral locale (0).
        HRESULT GetClassInfo(ITypeInfo** pp) override {
            if (!pp) return E_POINTER;
            CLSID clsid;
            HRESULT hr = m_pThis->GetClassID(&clsid);
            if (FAILED(hr)) return hr;
            return m_pThis->GetTypeInfoOfGuid(0, clsid, pp);
        }
    } classInfo;

    struct XViewObject final : Part<IViewObject2> {
        // Only the aspect, index, drawing context and bounds reach DrawView. The target device,
        // information context, window bounds and continue callback are dropped.
        HRESULT Draw(DWORD aspect, LONG lindex, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw,
                     LPCRECTL bounds, LPCRECTL, BOOL (*)(ULONG_PTR), ULONG_PTR) override {
            return m_pThis->DrawView(aspect, lindex, hdcDraw, bounds);
        }
        HRESULT GetColorSet(DWORD aspect, LONG lindex, void*, DVTARGETDEVICE* ptd, HDC hic,
                            LOGPALETTE** pp) override {
            return m_pThis->GetViewColorSet(aspect, lindex, ptd, hic, pp);
        }
        // Freezing the view is not supported; the out key is zeroed so the caller never reads
        // garbage.
        HRESULT Freeze(DWORD, LONG, void*, DWORD* pdwFreeze) override {
            if (pdwFreeze) *pdwFreeze = 0;
            return E_NOTIMPL;
        }
        HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
        HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) override {
            return m_pThis->SetViewAdvise(aspects, advf, sink);
        }
        HRESULT GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) override {
            return m_pThis->GetViewAdvise(aspects, advf, sink);
        }
        // Reports the same HIMETRIC extent as IOleObject::GetExtent, but rejects other aspects
        // with DV_E_DVASPECT instead of E_INVALIDARG.
        HRESULT GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) override {
            if (!size) return E_POINTER;
            if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
            *size = m_pThis->m_extent;
            return S_OK;
        }
    } view;

    // The stock font's notices. It is a part of the control that the font holds while the
    // control holds the font, so its references are not counted.
    struct XFontNotification final : platform::com::UncountedObject<IPropertyNotifySink> {
        COleControl* m_pThis = nullptr;
        void* GetInterface(REFIID riid) override {
            if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
                return static_cast<IPropertyNotifySink*>(this);
            }
            return nullptr;
        }
        // Any change of any font property, whatever its DISPID, ends in OnFontChanged, which
        // repaints by default.
        HRESULT OnChanged(DISPID) override {
            m_pThis->OnFontChanged();
            return S_OK;
        }
        HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    } fontNotify;

    // Starts with GUID_NULL as its interface, which InitializeIIDs later replaces. It reports
    // advise changes to the control's OnEventAdvise.
    platform::ole::ConnectionPoint events;
    platform::ole::ConnectionPoint propNotify;

    // Every m_pThis is filled here before the control hands out any interface, and the container
    // part gets the way back to both connection points.
    explicit Parts(COleControl* c)
        : events(&cpc, GUID_NULL, true, [c](bool advised) { c->OnEventAdvise(advised); }),
          propNotify(&cpc, IID_IPropertyNotifySink, false) {
        dispatch.m_pThis = oleObject.m_pThis = oleControl.m_pThis = inPlace.m_pThis = c;
        persist.m_pThis = cpc.m_pThis = pages.m_pThis = browsing.m_pThis = c;
        classInfo.m_pThis = fontNotify.m_pThis = view.m_pThis = c;
        cpc.parts = this;
    }
};

// ---- the object ----

COleControl::COleControl() : m_parts(new Parts(this)), m_font(&m_parts->fontNotify) {}

// The window is unhooked before it is destroyed, so no message reaches the half-destroyed control.
// Then the sinks, the view advise sink and the site are released.
COleControl::~COleControl() {
    if (m_hWnd) {
        // The window goes with the control (its procedure must not reach the control after it).
        HWND window = m_hWnd;
        m_hWnd = nullptr;
        platform::win::SetWindowProc(window, nullptr);
        DestroyWindow(window);
    }
    m_parts->events.Clear();
    m_parts->propNotify.Clear();
    m_pViewAdvise.reset();
    m_pClientSite.reset();
}

// IUnknown is answered by the dispatch part. The primary IID matches only once it is set, because
// GUID_NULL is never matched. IOleWindow, IPersist and IViewObject map to the parts that derive
// from them. The font notice part is never handed out here.
void* COleControl::GetInterface(REFIID iid) {
    Parts& p = *m_parts;
    if (iid == IID_IUnknown || iid == IID_IDispatch || (iid == m_piidPrimary && iid != GUID_NULL)) {
        return static_cast<IDispatch*>(&p.dispatch);
    }
    if (iid == IID_IOleObject) return static_cast<IOleObject*>(&p.oleObject);
    if (iid == IID_IOleControl) return static_cast<IOleControl*>(&p.oleControl);
    if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow) {
        return static_cast<IOleInPlaceObject*>(&p.inPlace);
    }
    if (iid == IID_IPersistPropertyBag || iid == IID_IPersist) {
        return static_cast<IPersistPropertyBag*>(&p.persist);
    }
    if (iid == IID_IConnectionPointContainer) {
        return static_cast<IConnectionPointContainer*>(&p.cpc);
    }
    if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&p.pages);
    if (iid == IID_IPerPropertyBrowsing) return static_cast<IPerPropertyBrowsing*>(&p.browsing);
    if (iid == IID_IProvideClassInfo) return static_cast<IProvideClassInfo*>(&p.classInfo);
    if (iid == IID_IViewObject || iid == IID_IViewObject2) {
        return static_cast<IViewObject2*>(&p.view);
    }
    return nullptr;
}

// With bAddRef the caller owns a counted reference; without it, the caller only borrows the
// pointer while it holds the control.
IDispatch* COleControl::GetIDispatch(BOOL bAddRef) {
    if (bAddRef) ExternalAddRef();
    return &m_parts->dispatch;
}

// A null IID becomes GUID_NULL, which turns off the primary-IID match in GetInterface and hides
// the events point. The events point is told its interface here.
void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents) {
    m_piidPrimary = piidPrimary ? *piidPrimary : GUID_NULL;
    m_piidEvents = piidEvents ? *piidEvents : GUID_NULL;
    m_parts->events.SetInterface(m_piidEvents);
}

// ---- dispatch ----

const platform::ole::DispEntry* COleControl::FindEntry(DISPID id) const {
    // When the same DISPID appears more than once, the last entry wins. Only one alias hop is
    // followed: with 5 aliasing 3 and 3 a property, 3 is returned, but if 3 is itself an alias the
    // loop ends and null is returned.
    const auto& map = GetDispatchMap();
    for (int hops = 0; hops < 2; ++hops) {
        const DispEntry* found = nullptr;
        for (const auto& e : map) {
            if (e.id == id) found = &e;
        }
        if (!found) return nullptr;
        if (found->kind != DispKind::Alias) return found;
        id = found->aliasOf;
    }
    return nullptr;
}

// The type information answers first. Otherwise only the first name is looked up in the dispatch
// map, without regard to case and skipping aliases. Any further names stay DISPID_UNKNOWN, and
// with them the result is DISP_E_UNKNOWNNAME even when the first name matched.
HRESULT COleControl::GetIDsOfNames(LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    ComPtr<ITypeInfo> info;
    if (SUCCEEDED(GetTypeInfoOfGuid(lcid, m_piidPrimary, info.out())) && info) {
        HRESULT hr = info->GetIDsOfNames(names, count, ids);
        if (SUCCEEDED(hr)) return hr;
    }
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    std::string name = platform::com::Utf8FromWide(names[0]);
    for (const auto& e : GetDispatchMap()) {
        if (e.kind != DispKind::Alias && ::strcasecmp(e.name, name.c_str()) == 0) {
            ids[0] = e.id;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

namespace {

// A VT_VARIANT parameter takes the argument as given; any other type is converted with no flags,
// so a conversion failure reaches the caller as the HRESULT.
HRESULT Coerce(const VARIANT& given, VARTYPE vt, Variant* out) {
    if (vt == VT_VARIANT) return VariantCopy(out->ptr(), &given);
    return VariantChangeType(out->ptr(), &given, 0, vt);
}

// Zeroes the whole record before filling it, so the fields left unset are null. The description
// and source strings belong to the caller, who frees them.
void Fill(EXCEPINFO* info, SCODE sc, const std::string& text, UINT help) {
    if (!info) return;
    std::memset(info, 0, sizeof *info);
    info->scode = sc;
    info->bstrDescription = platform::com::AllocBstr(text);
    info->bstrSource = platform::com::AllocBstr(AfxGetAppName());
    info->dwHelpContext = help;
}

}  // namespace

// Property puts need exactly one named argument, DISPID_PROPERTYPUT, and exactly one argument,
// converted to the entry's type. Gets take no arguments. Methods map the reversed argument array
// onto the entry's parameters. Exceptions from a member become DISP_E_EXCEPTION with EXCEPINFO
// filled in, except out-of-memory, which becomes E_OUTOFMEMORY.
HRESULT COleControl::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* info, UINT* argErr) {
    // A null parameter block is treated as a call with no arguments.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    const DispEntry* e = FindEntry(id);
    if (!e) return DISP_E_MEMBERNOTFOUND;
    Variant local;
    VARIANT* out = local.ptr();
    try {
        // A stock entry that has a call function, such as Refresh or AboutBox, is a method; other
        // stock entries are properties.
        bool property = e->kind == DispKind::Property || (e->kind == DispKind::Stock && !e->call);
        if (property) {
            if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                if (!e->put) return DISP_E_MEMBERNOTFOUND;
                // Short-circuit evaluation reads rgdispidNamedArgs only when exactly one named
                // argument is present.
                if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
                    return DISP_E_PARAMNOTOPTIONAL;
                }
                if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
                Variant value;
                HRESULT hr = Coerce(params->rgvarg[0], e->vt, &value);
                if (FAILED(hr)) {
                    if (argErr) *argErr = 0;
                    return hr;
                }
                e->put(this, *e, value.get());
                return S_OK;
            }
            if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) || !e->get) {
                return DISP_E_MEMBERNOTFOUND;
            }
            if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
            e->get(this, *e, out);
        } else {
            if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
            if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
            std::size_t n = e->params.size();
            if (params->cArgs > n) return DISP_E_BADPARAMCOUNT;
            // Arguments arrive last first: with three parameters and cArgs 2, parameter 0 takes
            // rgvarg[1] and parameter 1 takes rgvarg[0]. Parameter 2 becomes Missing if it is
            // VT_VARIANT; otherwise the call fails with DISP_E_PARAMNOTOPTIONAL.
            std::vector<Variant> args(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (i < params->cArgs) {
                    UINT at = params->cArgs - 1 - static_cast<UINT>(i);
                    HRESULT hr = Coerce(params->rgvarg[at], e->params[i], &args[i]);
                    if (FAILED(hr)) {
                        if (argErr) *argErr = at;
                        return hr;
                    }
                } else if (e->params[i] == VT_VARIANT) {
                    args[i] = Variant::Missing();
                } else {
                    return DISP_E_PARAMNOTOPTIONAL;
                }
            }
            // These are shallow copies whose contents are still owned by args, so they are valid
            // only while args lives.
            std::vector<VARIANT> raw;
            for (auto& a : args) raw.push_back(a.get());
            e->call(this, *e, raw.data(), out);
        }
    } catch (const COleDispatchException& ex) {
        Fill(info, ex.m_scError, ex.what(), ex.m_dwHelpContext);
        return DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& ex) {
        Fill(info, E_UNEXPECTED, ex.what(), 0);
        return DISP_E_EXCEPTION;
    }
    // The value is handed out only on success. Without a result pointer, it is dropped along with
    // local.
    if (result) {
        *result = local.detach();
    }
    return S_OK;
}

namespace platform::ole {

// Builds the entry for a stock DISPID. An unknown DISPID gives a nameless stock entry with no
// functions, which Invoke treats as a property and answers with DISP_E_MEMBERNOTFOUND.
DispEntry DispStock(DISPID id) {
    DispEntry e{"", id, DispKind::Stock, VT_EMPTY, {}};
    switch (id) {
        case DISPID_CAPTION:
        case DISPID_TEXT:
            // Caption and Text share one string, m_strText.
            e.name = id == DISPID_CAPTION ? "Caption" : "Text";
            e.vt = VT_BSTR;
            e.get = [](COleControl* self, const DispEntry&, VARIANT* out) {
                VariantInit(out);
                out->vt = VT_BSTR;
                out->bstrVal = self->GetText();
            };
            e.put = [](COleControl* self, const DispEntry&, const VARIANT& v) {
                // Invoke has already converted the value to VT_BSTR, so bstrVal is the field that
                // is set.
                self->SetText(v.bstrVal);
            };
            break;
        case DISPID_FONT:
            e.name = "Font";
            e.vt = VT_DISPATCH;
            // Hands out whatever GetFont returns, as the VT_DISPATCH result.
            e.get = [](COleControl* self, const DispEntry&, VARIANT* out) {
                VariantInit(out);
                out->vt = VT_DISPATCH;
                out->pdispVal = self->GetFont();
            };
            e.put = [](COleControl* self, const DispEntry&, const VARIANT& v) {
                self->SetFont(v.pdispVal);
            };
            break;
        case DISPID_ENABLED:
            e.name = "Enabled";
            e.vt = VT_BOOL;
            e.get = [](COleControl* self, const DispEntry&, VARIANT* out) {
                VariantInit(out);
                out->vt = VT_BOOL;
                out->boolVal = self->GetEnabled() ? VARIANT_TRUE : VARIANT_FALSE;
            };
            e.put = [](COleControl* self, const DispEntry&, const VARIANT& v) {
                // Invoke has already converted the value to VT_BOOL.
                self->SetEnabled(v.boolVal);
            };
            break;
        case DISPID_REFRESH:
            e.name = "Refresh";
            e.call = [](COleControl* self, const DispEntry&, VARIANT*, VARIANT*) {
                self->Refresh();
            };
            break;
        case DISPID_ABOUTBOX:
            e.name = "AboutBox";
            e.call = [](COleControl* self, const DispEntry&, VARIANT*, VARIANT*) {
                self->AboutBox();
            };
            break;
        default:
            break;
    }
    return e;
}

}  // namespace platform::ole

// ---- stock properties ----

BSTR COleControl::GetText() {
    // A new string on each call; the caller frees it.
    return platform::com::AllocBstr(m_strText);
}

void COleControl::SetText(LPCOLESTR pszText) {
    SetText(platform::com::Utf8FromWide(pszText));
}

// Each set marks the control modified and calls OnTextChanged, which repaints by default, even
// when the text is unchanged.
void COleControl::SetText(const std::string& text) {
    m_strText = text;
    SetModifiedFlag();
    OnTextChanged();
}

LPFONTDISP COleControl::GetFont() {
    return m_font.GetFontDispatch();
}

// A font that answers IFont is cloned, so later changes to the caller's object do not reach the
// control. Anything else makes the control initialise its font again with no description and no
// ambient font.
void COleControl::SetFont(LPFONTDISP pFontDisp) {
    if (auto font = Query<IFont>(pFontDisp, IID_IFont)) {
        ComPtr<IFont> copy;
        font->Clone(copy.out());
        m_font.SetFont(copy.detach());
    } else {
        m_font.InitializeFont(nullptr, nullptr);
    }
    SetModifiedFlag();
    OnFontChanged();
}

// Keeps the window's enabled state in step with the flag. InPlaceActivate applies the flag again
// when it creates a window.
void COleControl::SetEnabled(BOOL bEnabled) {
    m_bEnabled = bEnabled;
    if (m_hWnd) EnableWindow(m_hWnd, m_bEnabled);
    SetModifiedFlag();
    OnEnabledChanged();
}

// ---- the container ----

ComPtr<IDispatch> COleControl::AmbientDispatch() {
    return m_pClientSite.Query<IDispatch>(IID_IDispatch);
}

// Reads the property through the site's IDispatch and writes *pvProp only on success, so a
// caller's default survives any failure. For VT_DISPATCH the caller receives its own reference.
BOOL COleControl::GetAmbientProperty(DISPID dispid, VARTYPE vtProp, void* pvProp) {
    auto disp = AmbientDispatch();
    if (!disp) return FALSE;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant value;
    HRESULT hr = disp->Invoke(dispid, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, value.ptr(),
                              nullptr, nullptr);
    if (FAILED(hr)) return FALSE;
    Variant converted;
    if (vtProp == VT_DISPATCH) {
        if (FAILED(VariantChangeType(converted.ptr(), &value.get(), 0, VT_DISPATCH))) return FALSE;
        *static_cast<IDispatch**>(pvProp) = ComPtr<IDispatch>(converted.get().pdispVal).detach();
        return TRUE;
    }
    // For example, a signed VT_I4 of -2147483643 cannot become VT_UI4. It is read again as VT_I4,
    // and its bits give 0x80000005.
    if (FAILED(VariantChangeType(converted.ptr(), &value.get(), 0, vtProp))) {
        // A colour may come as a signed 32-bit number: its bits are the colour.
        if (vtProp != VT_UI4 ||
            FAILED(VariantChangeType(converted.ptr(), &value.get(), 0, VT_I4))) {
            return FALSE;
        }
        converted = Variant::UI4(static_cast<DWORD>(converted.get().lVal));
    }
    // Writes through pvProp as the C++ type that VisitMember assigns to vtProp, so the caller's
    // variable must be of that type; AmbientDisplayName passes a std::string for VT_BSTR.
    return platform::com::VisitMember(vtProp, [&]<class M>(M) {
        *static_cast<typename M::Type*>(pvProp) = M::Get(converted.get());
    });
}

// Without a site or the property, the control assumes user mode (TRUE).
BOOL COleControl::AmbientUserMode() {
    BOOL mode = TRUE;
    return GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &mode) ? mode : TRUE;
}

std::string COleControl::AmbientDisplayName() {
    std::string name;
    return GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, VT_BSTR, &name) ? name : std::string();
}

// Starts from the system window colour, which stays in place when the ambient read fails.
OLE_COLOR COleControl::AmbientBackColor() {
    OLE_COLOR color = 0x80000000 | COLOR_WINDOW;
    GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_UI4, &color);
    return color;
}

OLE_COLOR COleControl::AmbientForeColor() {
    OLE_COLOR color = 0x80000000 | COLOR_WINDOWTEXT;
    GetAmbientProperty(DISPID_AMBIENT_FORECOLOR, VT_UI4, &color);
    return color;
}

// The caller owns the returned reference, or gets null when there is no site or the conversion
// fails.
LPFONTDISP COleControl::AmbientFont() {
    IDispatch* font = nullptr;
    if (!GetAmbientProperty(DISPID_AMBIENT_FONT, VT_DISPATCH, &font)) return nullptr;
    return font;
}

// Every notify sink is told and its answer ignored; the control is then marked modified.
void COleControl::BoundPropertyChanged(DISPID dispid) {
    m_parts->propNotify.ForEach(
        [dispid](IUnknown* sink) { static_cast<IPropertyNotifySink*>(sink)->OnChanged(dispid); });
    SetModifiedFlag();
}

// Any sink answering S_FALSE vetoes the edit, but every sink is still asked. Failures other than
// S_FALSE do not veto.
BOOL COleControl::BoundPropertyRequestEdit(DISPID dispid) {
    BOOL allowed = TRUE;
    m_parts->propNotify.ForEach([&](IUnknown* sink) {
        if (static_cast<IPropertyNotifySink*>(sink)->OnRequestEdit(dispid) == S_FALSE) {
            allowed = FALSE;
        }
    });
    return allowed;
}

// FALSE when there is no site, when the site lacks IOleControlSite, or when the site refuses.
BOOL COleControl::LockInPlaceActive(BOOL bLock) {
    auto site = m_pClientSite.Query<IOleControlSite>(IID_IOleControlSite);
    return site && SUCCEEDED(site->LockInPlaceActive(bLock));
}

void COleControl::ControlInfoChanged() {
    if (auto site = m_pClientSite.Query<IOleControlSite>(IID_IOleControlSite)) {
        site->OnControlInfoChanged();
    }
}

// ---- errors ----

void COleControl::ThrowError(SCODE sc, const char* pszDescription, UINT nHelpID) {
    // Invoke catches this exception and turns it into DISP_E_EXCEPTION, with the code, text and
    // help context in EXCEPINFO. A null description becomes empty text.
    throw COleDispatchException(sc, pszDescription ? pszDescription : "", nHelpID);
}

void COleControl::GetNotSupported() {
    ThrowError(CTL_E_GETNOTSUPPORTED, kGetNotSupportedMessage);
}

void COleControl::SetNotSupported() {
    ThrowError(CTL_E_SETNOTSUPPORTED, kSetNotSupportedMessage);
}

// ---- events ----

void COleControl::FireEvent(DISPID dispid, std::initializer_list<Variant> args) {
    // Events fired while frozen are dropped, not queued.
    if (m_nFreezeEvents > 0) return;
    std::vector<VARIANT> reversed;
    // DISPPARAMS lists arguments last first: FireMouseDown(b, s, x, y) sends rgvarg {y, x, s, b}.
    // The copies are shallow, and args outlives every sink call.
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) reversed.push_back(it->get());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                      static_cast<UINT>(reversed.size()), 0};
    // Each sink is called as a plain dispatch method, and its result is ignored.
    m_parts->events.ForEach([&](IUnknown* sink) {
        static_cast<IDispatch*>(sink)->Invoke(dispid, GUID_NULL, 0, DISPATCH_METHOD, &params,
                                              nullptr, nullptr, nullptr);
    });
}

void COleControl::FireClick() {
    FireEvent(DISPID_CLICK);
}
void COleControl::FireDblClick() {
    FireEvent(DISPID_DBLCLICK);
}
void COleControl::FireMouseDown(SHORT b, SHORT s, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y) {
    // The button mask and shift state go out as 16-bit values, and the pixel position as 32-bit
    // values.
    FireEvent(DISPID_MOUSEDOWN, {Variant::I2(b), Variant::I2(s), Variant::I4(x), Variant::I4(y)});
}
void COleControl::FireMouseMove(SHORT b, SHORT s, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y) {
    FireEvent(DISPID_MOUSEMOVE, {Variant::I2(b), Variant::I2(s), Variant::I4(x), Variant::I4(y)});
}
void COleControl::FireMouseUp(SHORT b, SHORT s, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y) {
    FireEvent(DISPID_MOUSEUP, {Variant::I2(b), Variant::I2(s), Variant::I4(x), Variant::I4(y)});
}

// ---- size and place ----

using platform::gdi::HimetricFromPixels;
using platform::gdi::PixelsFromHimetric;

// Converts the stored HIMETRIC extent back to pixels.
void COleControl::GetControlSize(int* pcx, int* pcy) {
    if (pcx) *pcx = PixelsFromHimetric(m_extent.cx);
    if (pcy) *pcy = PixelsFromHimetric(m_extent.cy);
}

// Negative sizes are refused. The extent always changes, but the window moves only once a
// rectangle is known, keeping its top-left corner.
BOOL COleControl::SetControlSize(int cx, int cy) {
    if (cx < 0 || cy < 0) return FALSE;
    m_extent = SIZEL{HimetricFromPixels(cx), HimetricFromPixels(cy)};
    if (m_bHaveRect) {
        m_rcPos.right = m_rcPos.left + cx;
        m_rcPos.bottom = m_rcPos.top + cy;
        PlaceWindow();
    }
    return TRUE;
}

// Moves the window and reports the new rectangle to the in-place site through OnPosRectChange.
void COleControl::PlaceWindow() {
    if (!m_hWnd) return;
    MoveWindow(m_hWnd, m_rcPos.left, m_rcPos.top, m_rcPos.right - m_rcPos.left,
               m_rcPos.bottom - m_rcPos.top, TRUE);
    if (auto site = m_pClientSite.Query<IOleInPlaceSite>(IID_IOleInPlaceSite)) {
        site->OnPosRectChange(&m_rcPos);
    }
}

BOOL COleControl::GetRectInContainer(LPRECT lpRect) {
    if (!m_bHaveRect || !lpRect) return FALSE;
    *lpRect = m_rcPos;
    return TRUE;
}

// Works only after the container has placed the control, through SetObjectRects or activation; the
// extent follows the new size.
BOOL COleControl::SetRectInContainer(LPCRECT lpRect) {
    if (!m_bHaveRect || !lpRect) return FALSE;
    m_rcPos = *lpRect;
    m_extent = SIZEL{HimetricFromPixels(lpRect->right - lpRect->left),
                     HimetricFromPixels(lpRect->bottom - lpRect->top)};
    PlaceWindow();
    return TRUE;
}

// The clip rectangle is ignored. Unlike PlaceWindow, this does not report the rectangle back to
// the site, because the rectangle came from the container.
BOOL COleControl::OnSetObjectRects(LPCRECT lpRectPos, LPCRECT) {
    m_rcPos = *lpRectPos;
    m_bHaveRect = TRUE;
    m_extent = SIZEL{HimetricFromPixels(lpRectPos->right - lpRectPos->left),
                     HimetricFromPixels(lpRectPos->bottom - lpRectPos->top)};
    if (m_hWnd) {
        MoveWindow(m_hWnd, m_rcPos.left, m_rcPos.top, m_rcPos.right - m_rcPos.left,
                   m_rcPos.bottom - m_rcPos.top, TRUE);
    }
    return TRUE;
}

// The window is repainted if there is one, and view advise sinks are told in either case, so a
// windowless view also refreshes.
void COleControl::InvalidateControl(LPCRECT lpRect, BOOL bErase) {
    if (m_hWnd) InvalidateRect(m_hWnd, lpRect, bErase);
    SendViewChange();
}

// ---- the window ----

HRESULT COleControl::InPlaceActivate(HWND hWndParent, LPCRECT lprcPosRect) {
    // A control that is already active is only shown again.
    if (m_hWnd) {
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
        return S_OK;
    }
    auto site = m_pClientSite.Query<IOleInPlaceSite>(IID_IOleInPlaceSite);
    if (!site) return E_NOINTERFACE;
    // An S_FALSE answer refuses activation just as a failure does.
    if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
    HWND parent = hWndParent;
    // The site's window, when it has one, is preferred over the given parent.
    if (HWND given = nullptr; SUCCEEDED(site->GetWindow(&given)) && given) parent = given;
    RECT pos{0, 0, 0, 0}, clip{0, 0, 0, 0};
    if (FAILED(site->GetWindowContext(&pos, &clip))) {
        if (!lprcPosRect) return E_INVALIDARG;
        pos = clip = *lprcPosRect;
    }
    if (!parent) return E_FAIL;
    // The site is told before the window exists, and is told OnInPlaceDeactivate if creation
    // fails, so each activation notice gets its matching deactivation.
    site->OnInPlaceActivate();
    m_rcPos = pos;
    m_bHaveRect = TRUE;
    m_extent =
        SIZEL{HimetricFromPixels(pos.right - pos.left), HimetricFromPixels(pos.bottom - pos.top)};
    HWND window = platform::win::CreateChildWindow(
        parent, pos, [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (!m_hWnd) m_hWnd = hwnd;  // from WM_CREATE on
            return WindowProc(msg, wParam, lParam);
        });
    if (!window) {
        site->OnInPlaceDeactivate();
        return E_FAIL;
    }
    m_hWnd = window;
    EnableWindow(m_hWnd, m_bEnabled);
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    // The rectangle is applied again now that a window exists, so the window is moved to it.
    OnSetObjectRects(&pos, &clip);
    return S_OK;
}

// Mouse and UI state are reset first. The window is destroyed before its procedure is unhooked, so
// messages sent during destruction still reach WindowProc while m_hWnd is set.
void COleControl::InPlaceDeactivate() {
    if (!m_hWnd) return;
    HWND window = m_hWnd;
    m_bUIActive = FALSE;
    m_iButtonState = m_iDblClkState = 0;
    DestroyWindow(window);
    platform::win::SetWindowProc(window, nullptr);
    m_hWnd = nullptr;
    if (auto site = m_pClientSite.Query<IOleInPlaceSite>(IID_IOleInPlaceSite)) {
        site->OnInPlaceDeactivate();
    }
}

HDC COleControl::GetDC(LPCRECT, DWORD) {
    // Only a windowless site hands out a context of its own, with the background prepared on
    // request; a windowed control draws through its window's context, which shows the screen.
    return m_hWnd ? ::GetDC(m_hWnd) : nullptr;
}

// Returns 0 when there is no window, matching the null that GetDC returns then.
int COleControl::ReleaseDC(HDC hDC) {
    return m_hWnd ? ::ReleaseDC(m_hWnd, hDC) : 0;
}

LRESULT COleControl::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Paint messages draw the client rectangle with the update area as the invalid region. A failed
// BeginPaint skips drawing. Button messages go through the table below, and everything not handled
// falls to DefWindowProcA.
LRESULT COleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && m_hWnd) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        if (!dc) return 0;
        RECT bounds;
        GetClientRect(m_hWnd, &bounds);
        OnDraw(dc, bounds, ps.rcPaint);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    // The button messages: the button and the framework's handler of each.
    using ButtonHandler = void (COleControl::*)(USHORT, UINT, POINT);
    static constexpr struct {
        UINT message;
        USHORT button;
        ButtonHandler handler;
    } kButtons[] = {
        {WM_LBUTTONDOWN, LEFT_BUTTON, &COleControl::OnButtonDown},
        {WM_RBUTTONDOWN, RIGHT_BUTTON, &COleControl::OnButtonDown},
        {WM_MBUTTONDOWN, MIDDLE_BUTTON, &COleControl::OnButtonDown},
        {WM_LBUTTONUP, LEFT_BUTTON, &COleControl::OnButtonUp},
        {WM_RBUTTONUP, RIGHT_BUTTON, &COleControl::OnButtonUp},
        {WM_MBUTTONUP, MIDDLE_BUTTON, &COleControl::OnButtonUp},
        {WM_LBUTTONDBLCLK, LEFT_BUTTON, &COleControl::OnButtonDblClk},
        {WM_RBUTTONDBLCLK, RIGHT_BUTTON, &COleControl::OnButtonDblClk},
        {WM_MBUTTONDBLCLK, MIDDLE_BUTTON, &COleControl::OnButtonDblClk},
    };
    // The signed macros keep negative coordinates, such as those captured to the left of the
    // window. The point is read for every message but used only by the mouse handlers.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const UINT flags = static_cast<UINT>(wParam);
    for (const auto& b : kButtons) {
        if (b.message == message) {
            (this->*b.handler)(b.button, flags, point);
            return 0;
        }
    }
    switch (message) {
        case WM_MOUSEMOVE:
            OnMouseMove(flags, point);
            return 0;
        case WM_SETFOCUS:
            OnSetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_KILLFOCUS:
            OnKillFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        default:
            return Default(message, wParam, lParam);
    }
}

// The base control draws nothing.
void COleControl::OnDraw(HDC, const RECT&, const RECT&) {}

// The whole bounds are passed as the invalid area, since a metafile records the entire drawing.
void COleControl::OnDrawMetafile(HDC hdc, const RECT& rcBounds) {
    OnDraw(hdc, rcBounds, rcBounds);
}

// FALSE reports that the control has no colour set to offer.
BOOL COleControl::OnGetColorSet(DVTARGETDEVICE*, HDC, LOGPALETTE**) {
    return FALSE;
}

// ---- mouse, click and focus ----

namespace {

// GetKeyState is negative while a key is held, so each held key sets its mask bit.
SHORT ShiftState() {
    return static_cast<SHORT>((GetKeyState(VK_SHIFT) < 0 ? SHIFT_MASK : 0) |
                              (GetKeyState(VK_CONTROL) < 0 ? CTRL_MASK : 0) |
                              (GetKeyState(VK_MENU) < 0 ? ALT_MASK : 0));
}

SHORT ButtonsHeld(UINT flags) {
    return static_cast<SHORT>(((flags & MK_LBUTTON) ? LEFT_BUTTON : 0) |
                              ((flags & MK_RBUTTON) ? RIGHT_BUTTON : 0) |
                              ((flags & MK_MBUTTON) ? MIDDLE_BUTTON : 0));
}

}  // namespace

void COleControl::OnMouseMove(UINT nFlags, POINT point) {
    FireMouseMove(ButtonsHeld(nFlags), ShiftState(), point.x, point.y);
}

// Records the button as pressed and clears its double-click mark, so the next release of it can
// count as a click.
void COleControl::OnButtonDown(USHORT nButton, UINT, POINT point) {
    m_iButtonState |= nButton;
    m_iDblClkState &= static_cast<USHORT>(~nButton);
    FireMouseDown(static_cast<SHORT>(nButton), ShiftState(), point.x, point.y);
}

// The mouse-up event always fires for a recorded press. Click fires only when this release does
// not end a double-click and the point is inside the client area; without a window the area is
// empty, so no click fires. For example, a left double-click fires Click once, on the first
// release.
void COleControl::OnButtonUp(USHORT nButton, UINT, POINT point) {
    if ((m_iButtonState & nButton) == 0) return;  // pressed elsewhere
    m_iButtonState &= static_cast<USHORT>(~nButton);
    if (m_iButtonState == 0) ReleaseCapture();
    FireMouseUp(static_cast<SHORT>(nButton), ShiftState(), point.x, point.y);
    const bool secondOfDouble = (m_iDblClkState & nButton) != 0;
    m_iDblClkState &= static_cast<USHORT>(~nButton);
    RECT client{0, 0, 0, 0};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    const bool inside = point.x >= client.left && point.x < client.right && point.y >= client.top &&
                        point.y < client.bottom;
    if (!secondOfDouble && inside) OnClick(nButton);
}

// The second press of a double-click fires DblClick, for the left button only, and no MouseDown.
// Its mark suppresses the click on the release that follows.
void COleControl::OnButtonDblClk(USHORT nButton, UINT, POINT) {
    m_iButtonState |= nButton;
    m_iDblClkState |= nButton;
    if (nButton == LEFT_BUTTON) FireDblClick();
}

// Only the left button fires the stock Click event.
void COleControl::OnClick(USHORT iButton) {
    if (iButton == LEFT_BUTTON) FireClick();
}

void COleControl::ReleaseCapture() {
    ::ReleaseCapture();
}

// Gaining focus makes the control UI-active and tells the control site. Losing focus only tells
// the site; UIDeactivate clears the flag.
void COleControl::OnSetFocus(HWND) {
    m_bUIActive = TRUE;
    if (auto site = m_pClientSite.Query<IOleControlSite>(IID_IOleControlSite)) site->OnFocus(TRUE);
}

void COleControl::OnKillFocus(HWND) {
    if (auto site = m_pClientSite.Query<IOleControlSite>(IID_IOleControlSite)) {
        site->OnFocus(FALSE);
    }
}

// Does nothing unless UI-active. If the window holds the focus, the focus goes to the parent.
void COleControl::UIDeactivate() {
    if (!m_bUIActive) return;
    m_bUIActive = FALSE;
    if (m_hWnd && GetFocus() == m_hWnd) SetFocus(GetParent(m_hWnd));
}

// An OLE colour that cannot be translated becomes 0.
COLORREF COleControl::TranslateColor(OLE_COLOR clrColor, HPALETTE hpal) {
    COLORREF color = 0;
    if (FAILED(OleTranslateColor(clrColor, hpal, &color))) return 0;
    return color;
}

// ---- persistence ----

void COleControl::ExchangeExtent(CPropExchange* pPX) {
    // The extent is saved and loaded in HIMETRIC under these names, with no default.
    PX_Long(pPX, "_ExtentX", m_extent.cx);
    PX_Long(pPX, "_ExtentY", m_extent.cy);
}

// Only stock entries listed in the dispatch map are persisted. Caption and Text both exchange
// m_strText under their own names, so when both are listed the later one wins on load.
void COleControl::ExchangeStockProps(CPropExchange* pPX) {
    for (const auto& e : GetDispatchMap()) {
        if (e.kind != DispKind::Stock) continue;
        if (e.id == DISPID_CAPTION || e.id == DISPID_TEXT) {
            PX_String(pPX, e.name, m_strText, std::string());
        } else if (e.id == DISPID_FONT) {
            // The ambient font is used only when loading, as the fallback for a missing font;
            // Attach takes over the reference from AmbientFont so that it is released.
            auto ambient = ComPtr<IDispatch>::Attach(pPX->IsLoading() ? AmbientFont() : nullptr);
            PX_Font(pPX, "Font", m_font, &platform::ole::DefaultFontDesc(), ambient.get());
        } else if (e.id == DISPID_ENABLED) {
            PX_Bool(pPX, "Enabled", m_bEnabled, TRUE);
        }
    }
}

void COleControl::DoPropExchange(CPropExchange* pPX) {
    ExchangeExtent(pPX);
    ExchangeStockProps(pPX);
}

// Resets the properties through the same exchange used to load and save them, so each property
// gets the default given in its PX_ call.
void COleControl::OnResetState() {
    CResetPropExchange px;
    DoPropExchange(&px);
}

// ---- type information ----

UINT COleControl::GetTypeInfoCount() {
    return 1;
}

// Type libraries are cached per locale when a cache exists. On a miss the library is loaded and
// stored; without a cache it is loaded on every call.
HRESULT COleControl::GetTypeInfoOfGuid(LCID lcid, REFGUID guid, ITypeInfo** ppTypeInfo) {
    if (!ppTypeInfo) return E_POINTER;
    *ppTypeInfo = nullptr;
    CTypeLibCache* cache = GetTypeLibCache();
    ComPtr<ITypeLib> lib = cache ? cache->Lookup(lcid) : nullptr;
    if (!lib) {
        HRESULT hr = GetTypeLib(lcid, lib.out());
        if (FAILED(hr)) return hr;
        if (cache) cache->Cache(lcid, lib.get());
    }
    return lib->GetTypeInfoOfGuid(guid, ppTypeInfo);
}

// ---- default overridables ----

const platform::ole::EventMap& COleControl::GetEventMap() const {
    // The base control fires no mapped events, so it returns a shared empty map.
    static const platform::ole::EventMap none;
    return none;
}

void COleControl::OnSetClientSite() {}
void COleControl::OnEventAdvise(BOOL) {}
void COleControl::OnTextChanged() {
    InvalidateControl();
}
void COleControl::OnFontChanged() {
    InvalidateControl();
}
void COleControl::OnEnabledChanged() {
    InvalidateControl();
}
void COleControl::OnAmbientPropertyChange(DISPID) {}

// The stock Font property maps to the font property page, which is marked optional; no other
// DISPID has a page.
BOOL COleControl::OnMapPropertyToPage(DISPID dispid, LPCLSID lpclsid, BOOL* pbPageOptional) {
    if (dispid == DISPID_FONT) {
        *lpclsid = CLSID_CFontPropPage;
        if (pbPageOptional) *pbPageOptional = TRUE;
        return TRUE;
    }
    return FALSE;
}

// The base control lists no property pages, so ISpecifyPropertyPages::GetPages reports an empty
// list.
LPCLSID COleControl::GetPropPageIDs(ULONG& cPropPages) {
    cPropPages = 0;
    return nullptr;
}

void COleControl::Refresh() {
    InvalidateControl();
}
void COleControl::AboutBox() {}
