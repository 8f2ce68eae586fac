// COleControl's verbs: what IOleObject::DoVerb does for each verb number, and the list of the
// control's own verbs that IOleObject::EnumVerbs gives a container for its menu.
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/ole/olectl.h"
#include "platform/ole/propframe.h"

using platform::com::ComPtr;

namespace {

using VerbAction = HRESULT (*)(COleControl& control, HWND parent, LPCRECT rect);

// Used for verb 0, for OLEIVERB_UIACTIVATE and, through DoVerb, for any unlisted non-negative
// verb: the control is made in-place active and then UI active.
HRESULT Edit(COleControl& control, HWND parent, LPCRECT rect) {
    return control.OnEdit(parent, rect);
}
HRESULT Properties(COleControl& control, HWND parent, LPCRECT) {
    return control.OnProperties(parent);
}
HRESULT Activate(COleControl& control, HWND parent, LPCRECT rect) {
    return control.InPlaceActivate(parent, rect);
}
// Succeeds with nothing done when the control has no window yet.
HRESULT Hide(COleControl& control, HWND, LPCRECT) {
    if (HWND window = control.GetHwnd()) ShowWindow(window, SW_HIDE);
    return S_OK;
}

struct Verb {
    LONG number;
    const char* name;  // the control's own verbs; null for the standard ones, which are not listed
    VerbAction action;
};

// DoVerb takes the first entry whose number matches, and the named entries, in this order, are the
// list EnumVerbs gives; a new named verb appears on the container's menu as soon as it is added
// here.
constexpr Verb kVerbs[] = {
    {0, "&Edit", Edit},
    {1, "&Properties...", Properties},
    {OLEIVERB_SHOW, nullptr, Activate},
    {OLEIVERB_OPEN, nullptr, Activate},
    {OLEIVERB_HIDE, nullptr, Hide},
    {OLEIVERB_UIACTIVATE, nullptr, Edit},
    {OLEIVERB_INPLACEACTIVATE, nullptr, Activate},
    {OLEIVERB_PROPERTIES, nullptr, Properties},
};

// The control's own verbs, one at a time.
class VerbEnumerator final : public platform::com::Object<IEnumOLEVERB> {
public:
    void* GetInterface(REFIID riid) override {
        if (riid == IID_IUnknown || riid == IID_IEnumOLEVERB) {
            return static_cast<IEnumOLEVERB*>(this);
        }
        return nullptr;
    }
    // Each name is copied into task memory, which the caller frees with CoTaskMemFree. With two
    // named verbs, Next(3) fills two entries, sets *pceltFetched to 2 and returns S_FALSE. A
    // failed allocation ends the batch early with the verbs fetched so far.
    HRESULT Next(ULONG celt, OLEVERB* rgelt, ULONG* pceltFetched) override {
        if (!rgelt) return E_POINTER;
        ULONG n = 0;
        while (n < celt && next_ < Own().size()) {
            const Verb& verb = *Own()[next_];
            std::u16string name = platform::com::Utf16(verb.name);
            // Counts the terminating NUL: "&Edit" is 5 characters, so (5 + 1) * 2 = 12 bytes.
            const std::size_t bytes = (name.size() + 1) * sizeof(OLECHAR);
            auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (!copy) break;
            std::memcpy(copy, name.c_str(), bytes);
            rgelt[n++] = OLEVERB{verb.number, copy, 0, OLEVERBATTRIB_ONCONTAINERMENU};
            ++next_;
        }
        if (pceltFetched) *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
        // Clamped so that next_ never passes the end.
        next_ = std::min<std::size_t>(Own().size(), next_ + celt);
        return next_ < Own().size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }

private:
    // Built once, on first use; the pointers stay valid because kVerbs has static storage.
    static const std::vector<const Verb*>& Own() {
        static const std::vector<const Verb*> own = [] {
            std::vector<const Verb*> v;
            for (const Verb& verb : kVerbs) {
                if (verb.name) v.push_back(&verb);
            }
            return v;
        }();
        return own;
    }
    std::size_t next_ = 0;
};

}  // namespace

// Listed verbs run their action. An unlisted negative verb gives E_NOTIMPL. An unlisted positive
// verb is treated as Edit and reports OLEOBJ_S_INVALIDVERB when that succeeds; for example, verb 5
// activates the control and returns OLEOBJ_S_INVALIDVERB.
HRESULT COleControl::DoVerb(LONG iVerb, HWND hWndParent, LPCRECT lprcPosRect) {
    for (const Verb& verb : kVerbs) {
        if (verb.number == iVerb) return verb.action(*this, hWndParent, lprcPosRect);
    }
    if (iVerb < 0) return E_NOTIMPL;
    HRESULT hr = Edit(*this, hWndParent, lprcPosRect);
    return SUCCEEDED(hr) ? OLEOBJ_S_INVALIDVERB : hr;
}

HRESULT COleControl::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) {
    if (!ppEnumOleVerb) return E_POINTER;
    *ppEnumOleVerb = new VerbEnumerator();
    return S_OK;
}

HRESULT COleControl::OnEdit(HWND hWndParent, LPCRECT lpRect) {
    HRESULT hr = InPlaceActivate(hWndParent, lpRect);
    if (FAILED(hr)) return hr;
    // Focus is taken only on the step into UI activity, so a repeated Edit does not take the focus
    // back.
    if (!m_bUIActive) {
        m_bUIActive = TRUE;
        SetFocus(m_hWnd);
    }
    return S_OK;
}

HRESULT COleControl::OnProperties(HWND hWndParent) {
    // m_bInProperties is set only while a frame is open, so a second request made from inside that
    // frame does not open another.
    if (m_bInProperties) return S_OK;  // its frame is open already
    if (auto site = m_pClientSite.Query<IOleControlSite>(IID_IOleControlSite)) {
        // Only S_OK means the container showed its own frame; E_NOTIMPL or any other result falls
        // through to the framework's pages.
        if (site->ShowPropertyFrame() == S_OK) return S_OK;
    }
    ULONG count = 0;
    LPCLSID pages = GetPropPageIDs(count);
    if (count == 0) return S_OK;  // nothing to show
    HWND owner = hWndParent;
    if (auto site = m_pClientSite.Query<IOleInPlaceSite>(IID_IOleInPlaceSite)) {
        // The container's in-place window owns the frame when the site gives one; otherwise
        // hWndParent does.
        if (HWND given = nullptr; SUCCEEDED(site->GetWindow(&given)) && given) owner = given;
    }
    std::string name = AmbientDisplayName();
    if (name.empty()) name = AfxLoadString(GetUserTypeNameID());
    const std::u16string caption = platform::com::Utf16(name + " Properties");
    IUnknown* self = GetControllingUnknown();
    // OleCreatePropertyFrame is modal, so this reference and the flag are both undone as soon as
    // it returns, whatever its result.
    ExternalAddRef();  // the control lives while its frame is open
    m_bInProperties = TRUE;
    HRESULT hr =
        OleCreatePropertyFrame(owner, 0, 0, caption.c_str(), 1, &self, count, pages, 0, 0, nullptr);
    m_bInProperties = FALSE;
    ExternalRelease();
    return hr;
}
