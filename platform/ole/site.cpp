/*
 * Hosts a COM control. HostedControl creates or attaches the control and gives it a ControlSite as
 * its client, in-place, control and view-advise site. It connects the site for property-change
 * notices and an EventSink for the class's default event interface. ControlSite answers ambient
 * properties from a map through IDispatch and records the control's notices in counters and lists.
 * ObjectContainer is an IOleContainer listing the controls that join it. Attach must come before
 * JoinContainer, InitNew, Load, Save and Activate, and Close undoes the connections and runs
 * before each Attach and in the destructor.
 */
#include "platform/ole/site.h"

#include <strings.h>

#include <algorithm>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/ole/oleauto.h"

namespace platform::ole {

using platform::com::ComPtr;
using platform::com::Query;
using platform::com::Variant;

// ---- the container ----

namespace {

// A snapshot of the container's objects, one at a time.
class ObjectEnumerator final : public platform::com::Object<IEnumUnknown> {
public:
    // Holds its own copy of the container's list, so a later Add or Remove does not change what
    // this enumerator returns.
    explicit ObjectEnumerator(std::vector<ComPtr<IUnknown>> objects)
        : objects_(std::move(objects)) {}
    void* GetInterface(REFIID riid) override {
        if (riid == IID_IUnknown || riid == IID_IEnumUnknown) {
            return static_cast<IEnumUnknown*>(this);
        }
        return nullptr;
    }
    HRESULT Next(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched) override {
        // Each object handed out carries an added reference for the caller to release. Fetching
        // fewer than requested gives S_FALSE: with three objects and next_ at 2, Next(2) fetches
        // one and returns S_FALSE.
        if (!rgelt) return E_POINTER;
        ULONG n = 0;
        while (n < celt && next_ < objects_.size()) {
            rgelt[n++] = ComPtr<IUnknown>(objects_[next_++]).detach();
        }
        if (pceltFetched) *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        // The position clamps at the end. With three objects, Skip(3) from the start sets next_ to
        // 3 and returns S_FALSE.
        next_ = std::min<std::size_t>(objects_.size(), next_ + celt);
        return next_ < objects_.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }

private:
    std::vector<ComPtr<IUnknown>> objects_;
    std::size_t next_ = 0;
};

}  // namespace

ComPtr<ObjectContainer> ObjectContainer::Create() {
    return ComPtr<ObjectContainer>::Attach(new ObjectContainer());
}

void ObjectContainer::Add(IUnknown* object) {
    // Null and duplicates are ignored. Duplicates are found by pointer, so the same object passed
    // through a different interface pointer counts as a new entry.
    if (!object) return;
    for (const auto& o : objects_) {
        if (o.get() == object) return;
    }
    objects_.emplace_back(object);
}

void ObjectContainer::Remove(IUnknown* object) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->get() == object) {
            // The reference is moved into a local, so the entry is erased before the object is
            // released when the local goes out of scope.
            ComPtr<IUnknown> going = std::move(*it);
            objects_.erase(it);
            return;
        }
    }
}

void* ObjectContainer::GetInterface(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IOleContainer) return static_cast<IOleContainer*>(this);
    return nullptr;
}

HRESULT ObjectContainer::EnumObjects(DWORD, IEnumUnknown** ppenum) {
    if (!ppenum) return E_POINTER;
    *ppenum = new ObjectEnumerator(objects_);
    return S_OK;
}

// ---- the site ----

ComPtr<ControlSite> ControlSite::Create() {
    auto site = ComPtr<ControlSite>::Attach(new ControlSite());
    // What a new form gives its controls: run time, the button face and button text colours of a
    // form, and the default font (a font object of the site's own).
    site->ambient_[DISPID_AMBIENT_USERMODE] = Variant::Bool(true);
    site->ambient_[DISPID_AMBIENT_BACKCOLOR] = Variant::UI4(kFormBackColor);
    site->ambient_[DISPID_AMBIENT_FORECOLOR] = Variant::UI4(kFormForeColor);
    // The font is made from a null description. If creation fails, no font ambient is stored, and
    // Invoke answers the font id with DISP_E_MEMBERNOTFOUND.
    ComPtr<IDispatch> font;
    if (SUCCEEDED(OleCreateFontIndirect(nullptr, IID_IFontDisp, font.outVoid()))) {
        site->ambient_[DISPID_AMBIENT_FONT] = Variant::Dispatch(font.get());
    }
    return site;
}

void ControlSite::SetAmbient(DISPID id, const Variant& value) {
    // Stores the value, then tells the attached control through IOleControl if the control has
    // that interface.
    ambient_[id] = value;
    if (auto control = Query<IOleControl>(control_, IID_IOleControl)) {
        control->OnAmbientPropertyChange(id);
    }
}

void* ControlSite::GetInterface(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
        return static_cast<IOleClientSite*>(this);
    }
    if (riid == IID_IOleControlSite) return static_cast<IOleControlSite*>(this);
    if (riid == IID_IDispatch) return static_cast<IDispatch*>(this);
    if (riid == IID_IPropertyNotifySink) return static_cast<IPropertyNotifySink*>(this);
    // IOleWindow is answered through IOleInPlaceSite, which derives from it.
    if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
        return static_cast<IOleInPlaceSite*>(this);
    }
    if (riid == IID_IAdviseSink) return static_cast<IAdviseSink*>(this);
    return nullptr;
}

void ControlSite::OnViewChange(DWORD dwAspect, LONG) {
    // Only content-aspect changes are counted and forwarded.
    if (!(dwAspect & DVASPECT_CONTENT)) return;
    ++viewChanges;
    if (onViewChange) onViewChange();
}

HRESULT ControlSite::GetWindow(HWND* phwnd) {
    if (!phwnd) return E_POINTER;
    *phwnd = window_;
    // E_FAIL, with a null handle, until a window has been set.
    return window_ ? S_OK : E_FAIL;
}

HRESULT ControlSite::OnInPlaceActivate() {
    inPlaceActive = true;
    return S_OK;
}

HRESULT ControlSite::OnInPlaceDeactivate() {
    inPlaceActive = false;
    return S_OK;
}

HRESULT ControlSite::GetWindowContext(LPRECT lprcPosRect, LPRECT lprcClipRect) {
    if (!lprcPosRect || !lprcClipRect) return E_POINTER;
    if (!window_) return E_FAIL;
    *lprcPosRect = *lprcClipRect = pos_;
    return S_OK;
}

HRESULT ControlSite::OnPosRectChange(LPCRECT lprcPosRect) {
    if (!lprcPosRect) return E_POINTER;
    ++posRectChanges;
    // Stored so that the next GetWindowContext hands back the rectangle the control asked for.
    pos_ = *lprcPosRect;
    return S_OK;
}

HRESULT ControlSite::GetContainer(IOleContainer** pp) {
    if (!pp) return E_POINTER;
    *pp = ComPtr<IOleContainer>(container_).detach();
    return *pp ? S_OK : E_NOINTERFACE;
}

HRESULT ControlSite::OnControlInfoChanged() {
    ++controlInfoChanges;
    return S_OK;
}

HRESULT ControlSite::LockInPlaceActive(BOOL fLock) {
    // locks tracks nesting and never drops below zero, so an unlock with no lock held is ignored.
    // lockCalls counts lock requests only.
    if (fLock) {
        ++locks;
        ++lockCalls;
    } else if (locks > 0) {
        --locks;
    }
    return S_OK;
}

HRESULT ControlSite::GetExtendedControl(IDispatch** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlSite::GetTypeInfoCount(UINT* p) {
    if (!p) return E_POINTER;
    *p = 0;
    return S_OK;
}

HRESULT ControlSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return DISP_E_UNKNOWNNAME;
}

HRESULT ControlSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                            EXCEPINFO*, UINT*) {
    // Only property gets of stored ambients are answered; methods, puts and unknown ids give
    // DISP_E_MEMBERNOTFOUND. result is initialized before the copy, so VariantCopy does not clear
    // uninitialized contents.
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    auto it = ambient_.find(id);
    if (it == ambient_.end()) return DISP_E_MEMBERNOTFOUND;
    if (result) {
        VariantInit(result);
        VariantCopy(result, &it->second.get());
    }
    return S_OK;
}

HRESULT ControlSite::OnChanged(DISPID dispID) {
    // Every notice is recorded in order before the callback runs.
    changes.push_back(dispID);
    if (onChanged) onChanged(dispID);
    return S_OK;
}

// ---- the event sink ----

ComPtr<EventSink> EventSink::Create(REFIID eventsIid, ITypeInfo* eventsInfo) {
    return ComPtr<EventSink>::Attach(new EventSink(eventsIid, eventsInfo));
}

EventSink::EventSink(REFIID iid, ITypeInfo* info) : iid_(iid), info_(info) {}

void* EventSink::GetInterface(REFIID riid) {
    // GUID_NULL is excluded, so a sink made without an event interface answers only IUnknown and
    // IDispatch.
    if (riid == IID_IUnknown || riid == IID_IDispatch || (riid == iid_ && riid != GUID_NULL)) {
        return static_cast<IDispatch*>(this);
    }
    return nullptr;
}

HRESULT EventSink::GetTypeInfoCount(UINT* p) {
    if (!p) return E_POINTER;
    *p = 0;
    return S_OK;
}

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                          UINT*) {
    Event e;
    e.id = id;
    // The name defaults to "#" followed by the id, such as "#3", unless the type info returns
    // exactly one name.
    e.name = "#" + std::to_string(id);
    if (info_) {
        BSTR name = nullptr;
        UINT count = 0;
        if (SUCCEEDED(info_->GetNames(id, &name, 1, &count)) && count == 1) {
            e.name = platform::com::Utf8(name);
        }
        // Freed whether or not GetNames succeeded; SysFreeString accepts null.
        SysFreeString(name);
    }
    if (params) {
        // rgvarg holds the arguments last first, so walking down from cArgs stores them first to
        // last. With cArgs 2, rgvarg[1] is stored and then rgvarg[0].
        for (UINT i = params->cArgs; i > 0; --i) e.args.emplace_back(params->rgvarg[i - 1]);
    }
    events.push_back(e);
    // The callback receives the stored copy, not a temporary.
    if (onEvent) onEvent(events.back());
    return S_OK;
}

// ---- the hosted control ----

namespace {

// The default source interface of the control's class, with its type information.
bool EventInterfaceOf(IUnknown* control, IID* iid, ComPtr<ITypeInfo>* info) {
    // Walks the coclass's implemented interfaces for one flagged both source and default. The
    // first such interface whose type info can be loaded sets iid and info and ends the loop.
    // Without class info, or with no match, it returns false and leaves both outputs untouched.
    ComPtr<ITypeInfo> coclass;
    auto provide = Query<IProvideClassInfo>(control, IID_IProvideClassInfo);
    if (!provide || FAILED(provide->GetClassInfo(coclass.out()))) return false;
    TYPEATTR* attr = nullptr;
    coclass->GetTypeAttr(&attr);
    bool found = false;
    for (UINT i = 0; attr && i < attr->cImplTypes && !found; ++i) {
        int flags = 0;
        HREFTYPE ref;
        // Both flags are required, so a source interface that is not the default is skipped.
        if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
            (flags & (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT)) !=
                (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT) ||
            FAILED(coclass->GetRefTypeOfImplType(i, &ref))) {
            continue;
        }
        ComPtr<ITypeInfo> events;
        if (SUCCEEDED(coclass->GetRefTypeInfo(ref, events.out()))) {
            TYPEATTR* ea = nullptr;
            events->GetTypeAttr(&ea);
            *iid = ea->guid;
            events->ReleaseTypeAttr(ea);
            *info = std::move(events);
            found = true;
        }
    }
    if (attr) coclass->ReleaseTypeAttr(attr);
    return found;
}

// The control's connection point for the interface, or null.
ComPtr<IConnectionPoint> PointOf(IUnknown* control, REFIID iid) {
    ComPtr<IConnectionPoint> point;
    if (auto cpc = Query<IConnectionPointContainer>(control, IID_IConnectionPointContainer)) {
        cpc->FindConnectionPoint(iid, point.out());
    }
    return point;
}

// E_NOINTERFACE when the control is not a connection-point container. Otherwise the result is that
// of FindConnectionPoint or Advise, and Advise writes the cookie.
HRESULT Advise(IUnknown* control, REFIID iid, IUnknown* sink, DWORD* cookie) {
    auto cpc = Query<IConnectionPointContainer>(control, IID_IConnectionPointContainer);
    if (!cpc) return E_NOINTERFACE;
    ComPtr<IConnectionPoint> point;
    HRESULT hr = cpc->FindConnectionPoint(iid, point.out());
    if (FAILED(hr)) return hr;
    return point->Advise(sink, cookie);
}

void Unadvise(IUnknown* control, REFIID iid, DWORD cookie) {
    // A cookie of 0 means no connection was recorded, and Close resets both cookies to 0, so there
    // is nothing to undo.
    if (!cookie) return;
    if (auto point = PointOf(control, iid)) point->Unadvise(cookie);
}

}  // namespace

HostedControl::~HostedControl() {
    Close();
}

HRESULT HostedControl::Create(REFCLSID clsid, const std::string& name, bool runMode) {
    ComPtr<IUnknown> object;
    // Controls are created only as in-process servers; on success the new object goes through
    // Attach.
    HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.outVoid());
    if (FAILED(hr)) return hr;
    return Attach(object.get(), name, runMode);
}

HRESULT HostedControl::Attach(IUnknown* control, const std::string& name, bool runMode) {
    // Any earlier control is closed first, so one HostedControl hosts one control at a time.
    Close();
    if (!control) return E_POINTER;
    // IDispatch is required; a control without it is rejected before a site is made.
    HRESULT hr = control->QueryInterface(IID_IDispatch, dispatch_.outVoid());
    if (FAILED(hr)) return hr;
    unknown_ = ComPtr<IUnknown>(control);
    site_ = ControlSite::Create();
    // The display name and user mode are stored before the site is attached to the control.
    site_->SetAmbient(DISPID_AMBIENT_DISPLAYNAME, Variant::String(name));
    site_->SetUserMode(runMode);
    site_->Attach(unknown_.get());
    // None of these wiring results is checked, and an interface the control lacks is skipped. If
    // an Advise does not write its cookie, the cookie keeps the 0 that Close left, which Unadvise
    // skips.
    if (auto persist = unknown_.Query<IPersist>(IID_IPersist)) persist->GetClassID(&clsid_);
    if (auto ole = unknown_.Query<IOleObject>(IID_IOleObject)) ole->SetClientSite(site_.get());
    if (auto view = unknown_.Query<IViewObject>(IID_IViewObject)) {
        view->SetAdvise(DVASPECT_CONTENT, 0, static_cast<IAdviseSink*>(site_.get()));
    }
    Advise(unknown_.get(), IID_IPropertyNotifySink, static_cast<IPropertyNotifySink*>(site_.get()),
           &notifyCookie_);
    IID eventsIid = GUID_NULL;
    ComPtr<ITypeInfo> info;
    EventInterfaceOf(unknown_.get(), &eventsIid, &info);
    // The sink is made even when no event interface was found, and it is then not advised.
    events_ = EventSink::Create(eventsIid, info.get());
    if (eventsIid != GUID_NULL) Advise(unknown_.get(), eventsIid, events_.get(), &eventCookie_);
    return S_OK;
}

void HostedControl::JoinContainer(ObjectContainer* container) {
    // Does nothing without a control or a container. Otherwise it holds a reference to the
    // container, lets the site return it from GetContainer, and adds the control to it.
    if (!unknown_ || !container) return;
    container_ = ComPtr<ObjectContainer>(container);
    site_->SetContainer(container);
    container->Add(unknown_.get());
}

// The control's persistence interface, or null.
ComPtr<IPersistPropertyBag> HostedControl::Persistence() const {
    return unknown_.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
}

HRESULT HostedControl::InitNew() {
    if (!unknown_) return E_POINTER;
    auto persist = Persistence();
    return persist ? persist->InitNew() : E_NOINTERFACE;
}

HRESULT HostedControl::Load(IPropertyBag* bag) {
    if (!unknown_) return E_POINTER;
    auto persist = Persistence();
    return persist ? persist->Load(bag, nullptr) : E_NOINTERFACE;
}

HRESULT HostedControl::Save(IPropertyBag* bag, bool saveAll) {
    if (!unknown_) return E_POINTER;
    auto persist = Persistence();
    // The control's dirty state is cleared on save; saveAll chooses between saving all properties
    // and only changed ones.
    return persist ? persist->Save(bag, TRUE, saveAll ? TRUE : FALSE) : E_NOINTERFACE;
}

HRESULT HostedControl::Activate(HWND window, const RECT& pos) {
    if (!unknown_) return E_POINTER;
    // The site gets the window and rectangle first, so the control's GetWindowContext call has
    // them. A control that already has a window only gets new rectangles; otherwise DoVerb
    // activates it in place.
    site_->SetInPlace(window, pos);
    if (Window()) {
        auto inPlace = unknown_.Query<IOleInPlaceObject>(IID_IOleInPlaceObject);
        return inPlace ? inPlace->SetObjectRects(&pos, &pos) : E_NOINTERFACE;
    }
    auto ole = unknown_.Query<IOleObject>(IID_IOleObject);
    if (!ole) return E_NOINTERFACE;
    return ole->DoVerb(OLEIVERB_INPLACEACTIVATE, window, &pos);
}

HWND HostedControl::Window() const {
    HWND window = nullptr;
    if (auto inPlace = unknown_.Query<IOleInPlaceObject>(IID_IOleInPlaceObject)) {
        // Null when the control lacks IOleInPlaceObject or has no window yet.
        if (FAILED(inPlace->GetWindow(&window))) window = nullptr;
    }
    return window;
}

void HostedControl::Close() {
    // Undoes Attach in reverse order: the event and property connections, the view advise, then
    // Close and SetClientSite(nullptr) on the object, then the site and container links. Every
    // reference and cookie is then reset, so a second Close or a new Attach starts clean.
    if (unknown_) {
        if (events_) Unadvise(unknown_.get(), events_->Iid(), eventCookie_);
        Unadvise(unknown_.get(), IID_IPropertyNotifySink, notifyCookie_);
        if (auto view = unknown_.Query<IViewObject>(IID_IViewObject)) {
            view->SetAdvise(0, 0, nullptr);
        }
        if (auto ole = unknown_.Query<IOleObject>(IID_IOleObject)) {
            ole->Close(0);
            ole->SetClientSite(nullptr);
        }
        if (site_) {
            site_->Attach(nullptr);
            site_->SetContainer(nullptr);
        }
        if (container_) container_->Remove(unknown_.get());
    }
    container_.reset();
    eventCookie_ = notifyCookie_ = 0;
    dispatch_.reset();
    unknown_.reset();
    site_.reset();
    events_.reset();
    clsid_ = GUID_NULL;
}

}  // namespace platform::ole
