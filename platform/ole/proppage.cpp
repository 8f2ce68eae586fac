/*
 * Implements a property page base that runs a dialog and binds its controls to dispatch properties
 * of the objects the page is given. A nested part answers IPropertyPage2 and forwards to the page.
 * Activate creates the window and loads it, SetObjects keeps each object's IDispatch, and Apply
 * runs UpdateData(TRUE). The DDP_ functions run inside UpdateData: a load reads the first object's
 * property into the member, and a save only notes the member. DDP_PostProcessing then writes each
 * noted property whose control was changed to every object, and edits seen in OnCommand mark
 * controls dirty and tell the site.
 */
#include "platform/ole/proppage.h"

#include <QWidget>
#include <cstring>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/win/window.h"

using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// A template for a page whose module lacks the one it names.
const DialogTemplate& EmptyTemplate() {
    // A fallback child template, so a page whose template id is not found still gets a window with
    // a size.
    static const DialogTemplate empty{"", 250, 110, {}, WS_CHILD};
    return empty;
}

// Falls back to EmptyTemplate when AfxFindDialogTemplate returns null.
const DialogTemplate& TemplateOf(UINT id) {
    const DialogTemplate* t = AfxFindDialogTemplate(id);
    return t ? *t : EmptyTemplate();
}

// A copy in task memory, or null for an empty text.
LPOLESTR TaskString(const std::string& text) {
    // The allocation counts the terminating null, so "abc" takes four OLECHARs. The copy is freed
    // by whoever receives it; a failed allocation also yields null.
    if (text.empty()) return nullptr;
    std::u16string wide = platform::com::Utf16(text);
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (p) std::memcpy(p, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
    return p;
}

}  // namespace

// ---- the page's interface ----

struct COlePropertyPage::Parts {
    struct XPropertyPage final : platform::com::InterfacePart<COlePropertyPage, IPropertyPage2> {
        HRESULT SetPageSite(IPropertyPageSite* site) override {
            // Holds a reference to the site; a null site releases the one held before.
            m_pThis->m_pPageSite = ComPtr<IPropertyPageSite>(site);
            return S_OK;
        }
        // The modal flag is ignored.
        HRESULT Activate(HWND parent, LPCRECT rect, BOOL) override {
            return m_pThis->Activate(parent, rect);
        }
        // Only the window is destroyed; the page keeps its objects and its site.
        HRESULT Deactivate() override {
            m_pThis->DestroyWindow();
            return S_OK;
        }
        HRESULT GetPageInfo(PROPPAGEINFO* info) override {
            if (!info) return E_POINTER;
            const DialogTemplate& t = m_pThis->GetTemplate();
            info->cb = sizeof *info;
            info->pszTitle = TaskString(m_pThis->m_strCaption);
            // The template's dialog units are converted to pixels for the frame.
            info->size = SIZE{DialogUnitsToPixelsX(t.cx), DialogUnitsToPixelsY(t.cy)};
            info->pszDocString = TaskString(m_pThis->m_strDocString);
            info->pszHelpFile = TaskString(m_pThis->m_strHelpFile);
            info->dwHelpContext = m_pThis->m_nHelpContext;
            return S_OK;
        }
        // Null entries and objects without IDispatch are skipped silently, so m_objects may hold
        // fewer than count; a count of 0 clears the list. If the window exists, its controls
        // reload from the new objects, and that also clears the dirty state.
        HRESULT SetObjects(ULONG count, IUnknown** objects) override {
            if (count && !objects) return E_POINTER;
            m_pThis->m_objects.clear();
            for (ULONG i = 0; i < count; ++i) {
                ComPtr<IDispatch> disp;
                if (objects[i] &&
                    SUCCEEDED(objects[i]->QueryInterface(IID_IDispatch, disp.outVoid()))) {
                    m_pThis->m_objects.push_back(std::move(disp));
                }
            }
            if (m_pThis->GetSafeHwnd()) m_pThis->Load();
            m_pThis->OnObjectsChanged();
            return S_OK;
        }
        // Needs the window, so before Activate this returns E_UNEXPECTED. Any command other than
        // SW_HIDE shows the page.
        HRESULT Show(UINT cmd) override {
            QWidget* w = platform::win::WidgetOf(m_pThis->GetSafeHwnd());
            if (!w) return E_UNEXPECTED;
            w->setVisible(cmd != SW_HIDE);
            return S_OK;
        }
        HRESULT Move(LPCRECT rect) override {
            if (!rect) return E_POINTER;
            QWidget* w = platform::win::WidgetOf(m_pThis->GetSafeHwnd());
            if (!w) return E_UNEXPECTED;
            w->move(rect->left, rect->top);
            return S_OK;
        }
        // S_OK means the page has changes; S_FALSE means it has none.
        HRESULT IsPageDirty() override { return m_pThis->IsModified() ? S_OK : S_FALSE; }
        HRESULT Apply() override {
            // There is nothing to do when the page is unmodified or has no window. m_noted is
            // cleared so that only this exchange's notes get written.
            if (!m_pThis->IsModified() || !m_pThis->GetSafeHwnd()) return S_OK;
            m_pThis->m_noted.clear();
            if (!m_pThis->UpdateData(TRUE)) return E_FAIL;
            // A control that is still dirty means its write failed, because each successful write
            // clears the flag in WriteNotedProperties. The page then stays modified and E_FAIL is
            // returned.
            bool changed = false;
            for (const auto& [id, dirty] : m_pThis->m_dirty) changed = changed || dirty;
            m_pThis->m_bModified = changed ? TRUE : FALSE;
            return changed ? E_FAIL : S_OK;
        }
        HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
        HRESULT EditProperty(DISPID dispid) override {
            // E_NOTIMPL when OnEditProperty finds no bound control to focus.
            return m_pThis->OnEditProperty(dispid) ? S_OK : E_NOTIMPL;
        }
    } page;
};

COlePropertyPage::COlePropertyPage(UINT idTemplate, UINT idCaption)
    : CDialog(TemplateOf(idTemplate)), m_parts(new Parts), m_strCaption(AfxLoadString(idCaption)) {
    // Interface calls reach this page only through this back pointer, so both constructors set it
    // before the page is handed out.
    m_parts->page.m_pThis = this;
}

COlePropertyPage::COlePropertyPage(const DialogTemplate& dialogTemplate, std::string caption)
    : CDialog(dialogTemplate), m_parts(new Parts), m_strCaption(std::move(caption)) {
    m_parts->page.m_pThis = this;
}

// The window is destroyed before the members it uses are torn down.
COlePropertyPage::~COlePropertyPage() {
    DestroyWindow();
}

// All three ids return the same part.
void* COlePropertyPage::GetInterface(REFIID iid) {
    if (iid == IID_IUnknown || iid == IID_IPropertyPage || iid == IID_IPropertyPage2) {
        return static_cast<IPropertyPage2*>(&m_parts->page);
    }
    return nullptr;
}

void COlePropertyPage::SetHelpInfo(LPCSTR lpszDocString, LPCSTR lpszHelpFile, UINT nHelpContext) {
    // Null strings are stored as empty ones, which TaskString turns into null fields in
    // GetPageInfo.
    m_strDocString = lpszDocString ? lpszDocString : "";
    m_strHelpFile = lpszHelpFile ? lpszHelpFile : "";
    m_nHelpContext = nHelpContext;
}

HRESULT COlePropertyPage::Activate(HWND hWndParent, LPCRECT pRect) {
    // A second Activate without a Deactivate in between fails with E_UNEXPECTED.
    if (GetSafeHwnd()) return E_UNEXPECTED;
    if (!Create(hWndParent)) return E_FAIL;
    if (pRect) {
        // Only the rectangle's top-left corner is used; the window keeps its template size.
        if (QWidget* w = platform::win::WidgetOf(GetSafeHwnd())) w->move(pRect->left, pRect->top);
    }
    Load();
    return S_OK;
}

void COlePropertyPage::Load() {
    // m_bLoading suppresses OnCommand's change notices while UpdateData writes values into the
    // controls, so loading does not mark the page dirty.
    m_bLoading = true;
    UpdateData(FALSE);
    m_bLoading = false;
    // After a load every control is clean and the page is unmodified.
    m_dirty.clear();
    m_bModified = FALSE;
}

BOOL COlePropertyPage::OnInitDialog() {
    return CDialog::OnInitDialog();
}

BOOL COlePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only edit changes, combo selection changes and button clicks on controls bound by a DDP_
    // call count as edits. The command still goes on to CDialog.
    UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (!m_bLoading && (code == EN_CHANGE || code == CBN_SELCHANGE || code == BN_CLICKED) &&
        m_bound.count(id)) {
        SetControlStatus(id, TRUE);
        SetModifiedFlag(TRUE);
    }
    return CDialog::OnCommand(wParam, lParam);
}

void COlePropertyPage::OnObjectsChanged() {}

BOOL COlePropertyPage::OnEditProperty(DISPID dispid) {
    // A result of 0 means no bound control, so no widget is looked up and FALSE is returned.
    UINT id = ControlOfProperty(dispid);
    QWidget* w = id ? platform::win::WidgetOf(GetDlgItem(static_cast<int>(id))) : nullptr;
    if (!w) return FALSE;
    w->setFocus();
    return TRUE;
}

UINT COlePropertyPage::ControlOfProperty(DISPID dispid) {
    // The DISPID of each bound name is looked up on the first object, and the first control that
    // matches is returned. 0 means none was found.
    if (m_objects.empty()) return 0;
    for (const auto& [id, name] : m_bound) {
        if (platform::com::DispIdOf(m_objects.front().get(), name) == dispid) return id;
    }
    return 0;
}

void COlePropertyPage::SetControlStatus(UINT nID, BOOL bDirty) {
    m_dirty[nID] = bDirty != FALSE;
}

BOOL COlePropertyPage::GetControlStatus(UINT nID) const {
    auto it = m_dirty.find(nID);
    return it != m_dirty.end() && it->second;
}

void COlePropertyPage::SetModifiedFlag(BOOL bModified) {
    // Only setting the flag is reported to the site; clearing it sends nothing.
    m_bModified = bModified;
    if (bModified && m_pPageSite) m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

BOOL COlePropertyPage::GetPropertyValue(LPCSTR pszPropName, Variant* value) {
    // Reads from the first object only. It returns FALSE when there are no objects, the name is
    // unknown, or the get fails, and *value is left untouched.
    if (m_objects.empty()) return FALSE;
    IDispatch* object = m_objects.front().get();
    DISPID id = platform::com::DispIdOf(object, pszPropName);
    if (id == DISPID_UNKNOWN) return FALSE;
    auto r = platform::com::GetProperty(object, id);
    if (!r.ok()) return FALSE;
    *value = r.value;
    return TRUE;
}

BOOL COlePropertyPage::SetPropertyValue(LPCSTR pszPropName, const Variant& value) {
    // Writes to every object and goes on after a failure, showing one message per failing object.
    // With two objects where one lacks the property, the other is still set, one box appears, and
    // FALSE is returned.
    bool ok = true;
    for (const auto& object : m_objects) {
        DISPID id = platform::com::DispIdOf(object.get(), pszPropName);
        std::string message;
        if (id == DISPID_UNKNOWN) {
            message = std::string("The object has no property ") + pszPropName + ".";
        } else {
            auto r = platform::com::PutProperty(object.get(), id, value);
            if (r.ok()) continue;
            // A dispatch exception's own description is shown when it has one; otherwise a generic
            // text is used.
            message = r.hr == DISP_E_EXCEPTION && !r.description.empty()
                          ? r.description
                          : std::string("Invalid property value.");
        }
        AfxMessageBox(GetSafeHwnd(), message, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
        ok = false;
    }
    return ok ? TRUE : FALSE;
}

void COlePropertyPage::BindProperty(UINT nID, LPCSTR pszPropName) {
    m_bound[nID] = pszPropName;
}

void COlePropertyPage::NoteProperty(UINT nID, LPCSTR pszPropName, BoundKind kind,
                                    const void* member) {
    // The member is stored by address, so it must still be live when WriteNotedProperties runs.
    m_noted.push_back({nID, pszPropName, kind, member});
}

void COlePropertyPage::WriteNotedProperties() {
    // The list is moved out and cleared so that each note is written at most once. Controls not
    // changed since the last load are skipped, and a successful write clears the control's dirty
    // flag.
    std::vector<NotedProperty> noted = std::move(m_noted);
    m_noted.clear();
    for (const auto& p : noted) {
        if (!GetControlStatus(p.id)) continue;
        Variant value;
        switch (p.kind) {
            case BoundKind::Number:
                value = Variant::I4(*static_cast<const int*>(p.member));
                break;
            case BoundKind::Flag:
                // Any nonzero int member is written as true.
                value = Variant::Bool(*static_cast<const int*>(p.member) != 0);
                break;
            case BoundKind::Text:
                value = Variant::String(*static_cast<const std::string*>(p.member));
                break;
        }
        if (SetPropertyValue(p.name.c_str(), value)) SetControlStatus(p.id, FALSE);
    }
}

// ---- the property exchange ----

namespace {

using Kind = COlePropertyPage::BoundKind;

// Binds the control; loading reads the property into the member, saving notes it.
template <class T>
void Exchange(CDataExchange* pDX, int id, T& member, LPCSTR name, Kind kind) {
    // Only a COlePropertyPage with a property name takes part; any other dialog does nothing here.
    auto* page = dynamic_cast<COlePropertyPage*>(pDX->m_pDlgWnd);
    if (!page || !name) return;
    // Binding happens on loads and saves alike, so OnCommand and ControlOfProperty know this
    // control.
    page->BindProperty(static_cast<UINT>(id), name);
    if (pDX->m_bSaveAndValidate) {
        // A save records only the member's address; the write happens later in DDP_PostProcessing.
        page->NoteProperty(static_cast<UINT>(id), name, kind, &member);
        return;
    }
    Variant value;
    // A failed read leaves the member unchanged.
    if (!page->GetPropertyValue(name, &value)) return;
    HRESULT hr = S_OK;
    // Strings convert through a BSTR. An int member converts to VT_BOOL and is stored as 1 or 0
    // for a Flag, or converts to VT_I4 otherwise. A failed conversion leaves the member as it was.
    if constexpr (std::is_same_v<T, std::string>) {
        Variant text = value.As(VT_BSTR, &hr);
        if (SUCCEEDED(hr)) member = platform::com::Utf8(text.get().bstrVal);
    } else if (kind == Kind::Flag) {
        Variant flag = value.As(VT_BOOL, &hr);
        if (SUCCEEDED(hr)) member = flag.get().boolVal ? 1 : 0;
    } else {
        Variant number = value.As(VT_I4, &hr);
        if (SUCCEEDED(hr)) member = number.get().lVal;
    }
}

}  // namespace

void DDP_Text(CDataExchange* pDX, int id, int& member, LPCSTR pszPropName) {
    Exchange(pDX, id, member, pszPropName, Kind::Number);
}

void DDP_Text(CDataExchange* pDX, int id, std::string& member, LPCSTR pszPropName) {
    Exchange(pDX, id, member, pszPropName, Kind::Text);
}

// A combo box's index is exchanged as a plain number, the same way DDP_Text handles an int.
void DDP_CBIndex(CDataExchange* pDX, int id, int& member, LPCSTR pszPropName) {
    Exchange(pDX, id, member, pszPropName, Kind::Number);
}

void DDP_Check(CDataExchange* pDX, int id, int& member, LPCSTR pszPropName) {
    Exchange(pDX, id, member, pszPropName, Kind::Flag);
}

void DDP_PostProcessing(CDataExchange* pDX) {
    // Only a save exchange writes the noted properties.
    if (!pDX->m_bSaveAndValidate) return;
    if (auto* page = dynamic_cast<COlePropertyPage*>(pDX->m_pDlgWnd)) page->WriteNotedProperties();
}
