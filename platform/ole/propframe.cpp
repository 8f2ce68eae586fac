/*
 * Builds a tabbed Qt dialog that hosts COM property pages for a set of objects. Open makes each
 * page by class id in MakePages, builds the dialog in MakeWindow, then activates the first page.
 * Each later page is activated the first time its tab is selected, into its own holder widget.
 * Each page gets a PageSite whose callback enables the Apply button when the page reports itself
 * dirty, and Apply and OK ask every active dirty page to apply. Close deactivates and detaches the
 * pages and deletes the dialog; it runs before each Open and in the destructor, and
 * OleCreatePropertyFrame wraps the whole sequence as one modal call.
 */
#include "platform/ole/propframe.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/object.h"
#include "platform/ole/dialog.h"
#include "platform/ole/stockpages.h"
#include "platform/win/window.h"

using platform::com::ComPtr;

namespace platform::ole {

namespace {

// The frame's side of one page: the page's dirty notices reach the frame through it.
class PageSite final : public platform::com::Object<IPropertyPageSite> {
public:
    // The callback is how a page's OnStatusChange reaches the frame. Detach clears it, so a page
    // that still holds the site after Close cannot reach a frame that has dropped its pages.
    explicit PageSite(std::function<void(DWORD)> onStatus) : onStatus_(std::move(onStatus)) {}
    void Detach() { onStatus_ = nullptr; }

    // Only IUnknown and IPropertyPageSite are answered; any other id gets null.
    void* GetInterface(REFIID riid) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
            return static_cast<IPropertyPageSite*>(this);
        }
        return nullptr;
    }
    // While attached, the flags go to the frame. After Detach the notice is dropped, but S_OK is
    // still returned.
    HRESULT OnStatusChange(DWORD flags) override {
        if (onStatus_) onStatus_(flags);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* lcid) override { return platform::com::GiveOut(lcid, 0x409); }
    // The out pointer is cleared before E_NOTIMPL, so the caller is not left with a stale value.
    HRESULT GetPageContainer(IUnknown** pp) override {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }

private:
    std::function<void(DWORD)> onStatus_;
};

// The HRESULT is cast to unsigned, so a failure code prints with its high bit as a leading hex
// digit rather than a minus sign. The 16-byte buffer holds "0x", eight digits and the terminating
// null.
std::string Hex(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

}  // namespace

struct PropertyFrame::Impl {
    // One page: its class id, the page object, its site, the title and size from GetPageInfo, the
    // tab it is activated into, and whether Activate has succeeded.
    struct Entry {
        CLSID clsid;
        ComPtr<IPropertyPage> page;
        ComPtr<PageSite> site;
        std::string title;
        SIZE size{0, 0};
        // A QPointer, so it reads null once Qt deletes the tab along with the dialog; PageWindow
        // checks for that.
        QPointer<QWidget> holder;  // the tab the page's window lives in
        // Set only after a successful Activate. Close, IsDirty, Apply and UpdateApply skip pages
        // that were never activated.
        bool active = false;
    };

    // A QPointer, so IsOpen and Close see null if the dialog was destroyed elsewhere.
    QPointer<QDialog> dialog;
    // The tabs and the Apply button belong to the dialog; Close nulls these pointers before it
    // deletes the dialog.
    QTabWidget* tabs = nullptr;
    QPushButton* apply = nullptr;
    std::vector<Entry> pages;
    // Holds a reference to each non-null object while the frame is open; the pages are handed raw
    // pointers taken from this list.
    std::vector<ComPtr<IUnknown>> objects;
    // True while SelectPage itself changes the current tab, so the currentChanged handler does not
    // call SelectPage again.
    bool selecting = false;

    // Recomputes the Apply state from scratch: enabled when at least one active page answers
    // IsPageDirty with S_OK. The site callback can only enable the button, but this can also
    // disable it, for example after Apply has cleaned every page.
    void UpdateApply() {
        if (!apply) return;
        bool dirty = false;
        for (const auto& e : pages) dirty = dirty || (e.active && e.page->IsPageDirty() == S_OK);
        apply->setEnabled(dirty);
    }

    // Makes the pages by class id, each with its title, its site and the objects; a page that
    // cannot be made is left out and named in `problems`. The size of the largest page.
    SIZE MakePages(const std::vector<CLSID>& ids, std::vector<std::string>& problems);
    // The frame's window, not shown: a tab of `size` for each page, and OK, Cancel and Apply.
    void MakeWindow(PropertyFrame& frame, HWND owner, const std::string& caption, SIZE size);
};

PropertyFrame::PropertyFrame() : impl_(new Impl) {}

// Closing here deactivates the pages and releases their sites and objects before impl_ is
// destroyed.
PropertyFrame::~PropertyFrame() {
    Close();
}

// An object without ISpecifyPropertyPages, or whose GetPages fails, yields an empty list. The
// CAUUID array comes back in task memory, so it is copied out and then freed here.
std::vector<CLSID> PropertyFrame::PagesOf(IUnknown* object) {
    std::vector<CLSID> ids;
    auto specify = platform::com::Query<ISpecifyPropertyPages>(object, IID_ISpecifyPropertyPages);
    CAUUID pages{0, nullptr};
    if (!specify || FAILED(specify->GetPages(&pages))) return ids;
    ids.assign(pages.pElems, pages.pElems + pages.cElems);
    CoTaskMemFree(pages.pElems);
    return ids;
}

SIZE PropertyFrame::Impl::MakePages(const std::vector<CLSID>& ids,
                                    std::vector<std::string>& problems) {
    // One array of raw pointers is built and shared by every page; the references themselves stay
    // in objects.
    std::vector<IUnknown*> raw;
    for (auto& o : objects) raw.push_back(o.get());
    LONG width = 0, height = 0;
    for (const CLSID& clsid : ids) {
        Entry e;
        e.clsid = clsid;
        // Pages are created only as in-process servers. A failure is recorded with the class id
        // and its HRESULT, and that page is skipped.
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                      e.page.outVoid());
        if (FAILED(hr)) {
            problems.push_back("cannot create the page " + platform::com::GuidToString(clsid) +
                               ": " + Hex(hr));
            continue;
        }
        PROPPAGEINFO info{};
        // cb must be set before GetPageInfo fills the structure.
        info.cb = sizeof info;
        if (SUCCEEDED(e.page->GetPageInfo(&info))) {
            if (info.pszTitle) e.title = platform::com::Utf8FromWide(info.pszTitle);
            e.size = info.size;
            // The strings come back in task memory owned by the caller. Only the title is kept;
            // the other two are freed, and CoTaskMemFree accepts null for any string the page left
            // unset.
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        }
        // An untitled page is numbered by its position among the pages made so far. If the first
        // class fails and the second has no title, the second becomes "Page 1".
        if (e.title.empty()) e.title = "Page " + std::to_string(pages.size() + 1);
        // The site's callback only enables Apply on a dirty notice; disabling is left to
        // UpdateApply. It captures the Impl, and Close detaches each site before the pages go.
        e.site = platform::com::MakeObject<PageSite>([this](DWORD flags) {
            if ((flags & PROPPAGESTATUS_DIRTY) && apply) apply->setEnabled(true);
        });
        // Results of SetPageSite and SetObjects are not checked; a page made here is listed
        // whatever they return.
        e.page->SetPageSite(e.site.get());
        e.page->SetObjects(static_cast<ULONG>(raw.size()), raw.data());
        // Width and height are maximized separately. Pages of 200x100 and 150x180 give 200x180.
        width = std::max(width, e.size.cx);
        height = std::max(height, e.size.cy);
        pages.push_back(std::move(e));
    }
    return SIZE{width, height};
}

void PropertyFrame::Impl::MakeWindow(PropertyFrame& frame, HWND owner, const std::string& caption,
                                     SIZE size) {
    // The owner handle is mapped to a Qt widget to serve as the parent; a null owner gives a
    // top-level dialog.
    dialog = new QDialog(owner ? platform::win::WidgetOf(owner) : nullptr);
    dialog->setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(dialog);
    tabs = new QTabWidget(dialog);
    for (auto& e : pages) {
        // Holders are created without a parent, and addTab reparents them into the tab widget.
        // Each holder is fixed at the shared largest size, so every tab has the same area.
        e.holder = new QWidget();
        e.holder->setFixedSize(static_cast<int>(size.cx), static_cast<int>(size.cy));
        tabs->addTab(e.holder, QString::fromStdString(e.title));
    }
    layout->addWidget(tabs);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* ok = new QPushButton(QObject::tr("OK"), dialog);
    auto* cancel = new QPushButton(QObject::tr("Cancel"), dialog);
    // Kept in Impl because the site callbacks and UpdateApply toggle it. It starts disabled until
    // a page reports that it is dirty.
    apply = new QPushButton(QObject::tr("&Apply"), dialog);
    ok->setObjectName("OK");
    cancel->setObjectName("Cancel");
    apply->setObjectName("Apply");
    ok->setDefault(true);
    apply->setEnabled(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog take exactly the size its fixed holders and buttons need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // OK closes the dialog only when Apply succeeds, so a failing page keeps it open. The dialog
    // is the connection context, so these handlers go away when Close deletes it.
    QObject::connect(ok, &QPushButton::clicked, dialog, [this, &frame] {
        if (SUCCEEDED(frame.Apply())) dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [this] { dialog->reject(); });
    QObject::connect(apply, &QPushButton::clicked, dialog, [&frame] { frame.Apply(); });
    // When the user changes tabs, the new page is activated and shown through SelectPage. Changes
    // made by SelectPage itself are filtered out by selecting.
    QObject::connect(tabs, &QTabWidget::currentChanged, dialog, [this, &frame](int index) {
        if (!selecting) frame.SelectPage(index);
    });
}

HRESULT PropertyFrame::Open(HWND hWndOwner, const std::string& caption,
                            const std::vector<IUnknown*>& objects,
                            const std::vector<CLSID>& pages) {
    // Each Open starts from a closed frame, so reopening first releases the previous pages and
    // dialog.
    Close();
    problems_.clear();
    // Widgets need a QApplication, not just a QCoreApplication. Without one, Open fails with
    // E_UNEXPECTED before it touches the objects.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return E_UNEXPECTED;
    RegisterStockPropertyPages();
    Impl& d = *impl_;
    for (IUnknown* o : objects) {
        if (o) d.objects.emplace_back(o);
    }
    SIZE size = d.MakePages(pages, problems_);
    // Open fails only when no page could be made. If some pages fail, the frame still opens, and
    // the failures are named in problems_.
    if (d.pages.empty()) return E_FAIL;
    d.MakeWindow(*this, hWndOwner, caption, size);
    // The first page is activated now so it shows when the dialog appears; the other pages wait
    // until they are selected.
    SelectPage(0);
    return S_OK;
}

void PropertyFrame::Close() {
    Impl& d = *impl_;
    for (auto& e : d.pages) {
        // Each page is taken down in this order: deactivate it if active, drop its objects, drop
        // its site, then detach the site so any late notice is ignored.
        if (e.active) e.page->Deactivate();
        e.page->SetObjects(0, nullptr);
        e.page->SetPageSite(nullptr);
        if (e.site) e.site->Detach();
    }
    d.pages.clear();
    d.objects.clear();
    d.apply = nullptr;
    d.tabs = nullptr;
    // Deleting the dialog also deletes its tabs, holders and buttons. The QPointer check skips the
    // delete if the dialog is already gone.
    if (d.dialog) delete d.dialog.data();
}

bool PropertyFrame::IsOpen() const {
    return impl_->dialog != nullptr;
}

int PropertyFrame::PageCount() const {
    return static_cast<int>(impl_->pages.size());
}

std::string PropertyFrame::PageTitle(int index) const {
    if (index < 0 || index >= PageCount()) return {};
    return impl_->pages[index].title;
}

CLSID PropertyFrame::PageClass(int index) const {
    if (index < 0 || index >= PageCount()) return GUID_NULL;
    return impl_->pages[index].clsid;
}

IPropertyPage* PropertyFrame::Page(int index) const {
    if (index < 0 || index >= PageCount()) return nullptr;
    return impl_->pages[index].page.get();
}

HRESULT PropertyFrame::SelectPage(int index) {
    Impl& d = *impl_;
    // Needs an open dialog and an index in range; otherwise the result is E_INVALIDARG.
    if (!d.dialog || index < 0 || index >= PageCount()) return E_INVALIDARG;
    Impl::Entry& e = d.pages[index];
    if (!e.active) {
        // A page is activated once, into its holder's native window, at the page's own size rather
        // than the shared tab size. If Activate fails, the tab is not switched and the error is
        // returned.
        RECT rect{0, 0, e.size.cx, e.size.cy};
        HRESULT hr = e.page->Activate(platform::win::HandleOf(e.holder), &rect, FALSE);
        if (FAILED(hr)) return hr;
        e.active = true;
    }
    // Show runs on every selection, not only the first.
    e.page->Show(SW_SHOW);
    d.selecting = true;
    d.tabs->setCurrentIndex(index);
    d.selecting = false;
    // Refreshing Apply here counts a page that was just activated.
    d.UpdateApply();
    return S_OK;
}

// -1 while no dialog has been built.
int PropertyFrame::CurrentPage() const {
    return impl_->tabs ? impl_->tabs->currentIndex() : -1;
}

// The first widget child of the holder is taken as the page's window. The result is null when the
// page is inactive, its holder is gone, or the holder has no widget child.
HWND PropertyFrame::PageWindow(int index) const {
    if (index < 0 || index >= PageCount()) return nullptr;
    const Impl::Entry& e = impl_->pages[index];
    if (!e.active || !e.holder) return nullptr;
    for (QObject* child : e.holder->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) return platform::win::HandleOf(w);
    }
    return nullptr;
}

// Only the first object's IPerPropertyBrowsing maps the property to a page class. The first page
// of that class is selected and, if it has IPropertyPage2, asked to edit the property. That answer
// is ignored, so S_OK follows once the page is selected.
HRESULT PropertyFrame::EditProperty(DISPID dispid) {
    Impl& d = *impl_;
    if (d.objects.empty()) return E_UNEXPECTED;
    auto browsing = platform::com::Query<IPerPropertyBrowsing>(d.objects.front().get(),
                                                               IID_IPerPropertyBrowsing);
    CLSID clsid = GUID_NULL;
    if (!browsing || FAILED(browsing->MapPropertyToPage(dispid, &clsid))) {
        return PERPROP_E_NOPAGEAVAILABLE;
    }
    for (int i = 0; i < PageCount(); ++i) {
        if (d.pages[i].clsid != clsid) continue;
        HRESULT hr = SelectPage(i);
        if (FAILED(hr)) return hr;
        if (auto page2 = d.pages[i].page.Query<IPropertyPage2>(IID_IPropertyPage2)) {
            page2->EditProperty(dispid);
        }
        return S_OK;
    }
    return PERPROP_E_NOPAGEAVAILABLE;
}

// Uses the same test as UpdateApply: an active page whose IsPageDirty returns S_OK.
bool PropertyFrame::IsDirty() const {
    for (const auto& e : impl_->pages) {
        if (e.active && e.page->IsPageDirty() == S_OK) return true;
    }
    return false;
}

// Every active dirty page is applied, and the loop continues after a failure. The first failing
// HRESULT is kept: pages failing with E_FAIL and then E_INVALIDARG yield E_FAIL. The button is
// refreshed afterwards.
HRESULT PropertyFrame::Apply() {
    HRESULT result = S_OK;
    for (auto& e : impl_->pages) {
        if (!e.active || e.page->IsPageDirty() != S_OK) continue;
        HRESULT hr = e.page->Apply();
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    impl_->UpdateApply();
    return result;
}

QWidget* PropertyFrame::Widget() const {
    return impl_->dialog;
}

HWND PropertyFrame::Window() const {
    // Null while the frame is not open.
    return impl_->dialog ? platform::win::HandleOf(impl_->dialog) : nullptr;
}

void PropertyFrame::Show() {
    if (impl_->dialog) impl_->dialog->show();
}

// Returns IDOK only when the dialog is accepted, which the OK handler does after a successful
// Apply. Reject gives IDCANCEL, and so does a frame that is not open.
int PropertyFrame::Exec() {
    if (!impl_->dialog) return IDCANCEL;
    return impl_->dialog->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace platform::ole

// Runs a modal frame on the stack; the LCID and the two trailing arguments are ignored. A nonzero
// count with a null array gives E_POINTER. x and y are relative to the owner widget and mapped to
// the screen; an owner with no Qt widget leaves the default position. The dialog's result is
// discarded, and the destructor closes the frame.
HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCOLESTR lpszCaption,
                               ULONG cObjects, IUnknown** ppUnk, ULONG cPages, LPCLSID pPageClsID,
                               LCID, DWORD, LPVOID) {
    if ((cObjects && !ppUnk) || (cPages && !pPageClsID)) return E_POINTER;
    platform::ole::PropertyFrame frame;
    std::vector<IUnknown*> objects(ppUnk, ppUnk + cObjects);
    std::vector<CLSID> pages(pPageClsID, pPageClsID + cPages);
    std::string caption = lpszCaption ? platform::com::Utf8FromWide(lpszCaption) : "";
    HRESULT hr = frame.Open(hwndOwner, caption, objects, pages);
    if (FAILED(hr)) return hr;
    if (QWidget* owner = platform::win::WidgetOf(hwndOwner)) {
        frame.Widget()->move(owner->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y))));
    }
    frame.Exec();
    return S_OK;
}
