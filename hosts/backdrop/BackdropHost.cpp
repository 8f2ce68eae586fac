/*
 * Keeps a backdrop in a memory context and bitmap sized to the host's child window, and shows it
 * on that window. SetGradient, SetPicture and a size change of the window recompose the backdrop;
 * Compose paints the gradient row by row, then the picture, then asks each visible registered
 * client to paint itself (BDC_PAINT) in z-level order. Show and WM_PAINT copy the backdrop onto
 * the window, and AdoptWindow makes a child window copy its own part as its background. Command
 * runs the client protocol and records each call in `received`. Compose does nothing until Place
 * has made both the window and the backdrop; Shut, from Close or the destructor, undoes everything
 * Place and the clients set up.
 */
#include "hosts/backdrop/BackdropHost.h"

#include <sys/stat.h>

#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/files.h"
#include "platform/gdi/picturefile.h"
#include "platform/gdi/qt.h"
#include "platform/win/paint.h"
#include "platform/win/winmsg.h"

namespace backdrop {

using platform::com::ComPtr;

namespace {

// Turns x, y, width, height into edges: {10, 20, 30, 40} becomes {10, 20, 40, 60}.
RECT RectOf(const BackdropHostRect& r) {
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

// Linear blend: at 0 gives `from` and at span - 1 gives `to`, with integer division truncating.
// From 0 to 255 over 480 rows, row 240 gives 255 * 240 / 479 = 127. A span of 0 or 1 returns
// `from`, which keeps the division away from zero.
int Mix(int from, int to, int at, int span) {
    return span <= 1 ? from : from + (to - from) * at / (span - 1);
}

}  // namespace

// The constructor is private, so this is the one way to make a host; the caller gets a counted
// pointer.
ComPtr<BackdropHost> BackdropHost::Create() {
    return ComPtr<BackdropHost>::Attach(new BackdropHost());
}

BackdropHost::~BackdropHost() {
    // Shut runs while every member is still valid. It leaves the picture alone, so the picture is
    // freed here.
    Shut();
    if (picture_) DeleteObject(picture_);
}

void* BackdropHost::GetInterface(REFIID riid) {
    // IUnknown answers with the IOleObject base, so both interfaces give the same identity
    // pointer; any other interface gives null.
    if (riid == IID_IUnknown || riid == IID_IOleObject) return static_cast<IOleObject*>(this);
    if (riid == IID_IBackdropHost) return static_cast<IBackdropHost*>(this);
    return nullptr;
}

// ---- the backdrop ----

void BackdropHost::SetGradient(COLORREF top, COLORREF bottom) {
    // Before Place there is no window or backdrop, so Compose returns at once and the colours are
    // first used by Place's own composition. FALSE asks for no erase; WM_ERASEBKGND returns 1
    // anyway.
    top_ = top;
    bottom_ = bottom;
    Compose();
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void BackdropHost::SetPicture(HBITMAP picture) {
    // The host owns the bitmap it is given and deletes the one it held; null leaves only the
    // gradient.
    if (picture_) DeleteObject(picture_);
    picture_ = picture;
    Compose();
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

bool BackdropHost::LoadPicture(const std::string& file, std::string* why) {
    // A file larger than the largest picture the graphics layer takes is not read.
    struct stat st {};
    // The read stops at the graphics layer's largest picture size. `st` is filled so that the
    // reason can tell a size refusal from a system error (errno).
    std::optional<std::string> bytes =
        platform::files::ReadFile(file, &st, platform::gdi::kMaxPictureFileBytes);
    if (!bytes) {
        if (why) {
            *why =
                "cannot read " + file + ": " +
                platform::gdi::WhyPictureFileUnread(errno, static_cast<std::uint64_t>(st.st_size));
        }
        return false;
    }
    QImage image = platform::gdi::DecodePicture(*bytes, nullptr, why);
    // A file that does not decode leaves the current picture in place; DecodePicture has written
    // *why.
    if (image.isNull()) return false;
    // The decoded bitmap becomes the host's, and the backdrop is recomposed with it.
    SetPicture(platform::gdi::BitmapFromImage(image));
    return true;
}

void BackdropHost::MakeBackdrop(int width, int height) {
    // An existing backdrop is freed first. Width and height are raised to at least 1, so a window
    // of size 0 still gets a bitmap. The context's first bitmap is kept in oldBitmap_ so that
    // FreeBackdrop can select it back.
    FreeBackdrop();
    HDC screen = GetDC(nullptr);
    backdropDC_ = CreateCompatibleDC(screen);
    backdropBitmap_ = CreateCompatibleBitmap(screen, std::max(width, 1), std::max(height, 1));
    ReleaseDC(nullptr, screen);
    oldBitmap_ = SelectObject(backdropDC_, backdropBitmap_);
}

void BackdropHost::FreeBackdrop() {
    if (!backdropDC_) return;
    // The original bitmap is selected back before the context is deleted, so that the backdrop
    // bitmap is no longer selected when it is deleted.
    SelectObject(backdropDC_, oldBitmap_);
    DeleteDC(backdropDC_);
    DeleteObject(backdropBitmap_);
    backdropDC_ = nullptr;
    backdropBitmap_ = nullptr;
    oldBitmap_ = nullptr;
}

void BackdropHost::Compose() {
    if (!backdropDC_ || !window_) return;
    // A client's BDC_PAINT can reach Compose again through the host's commands; the guard turns
    // that into one more pass of the loop below instead of a nested composition.
    if (composing_) {
        // A client's paint asked for another composition: it follows this one.
        composeAgain_ = true;
        return;
    }
    composing_ = true;
    do {
        composeAgain_ = false;
        RECT all;
        GetClientRect(window_, &all);
        const int height = all.bottom;
        // One brush is made and deleted per row, filling the client rectangle's width. Rows beyond
        // the bitmap are clipped.
        for (int y = 0; y < height; ++y) {
            COLORREF c = RGB(Mix(GetRValue(top_), GetRValue(bottom_), y, height),
                             Mix(GetGValue(top_), GetGValue(bottom_), y, height),
                             Mix(GetBValue(top_), GetBValue(bottom_), y, height));
            HBRUSH brush = CreateSolidBrush(c);
            RECT row{0, y, all.right, y + 1};
            FillRect(backdropDC_, &row, brush);
            DeleteObject(brush);
        }
        if (picture_) {
            BITMAP bm{};
            GetObject(picture_, sizeof bm, &bm);
            HDC from = CreateCompatibleDC(backdropDC_);
            HGDIOBJ old = SelectObject(from, picture_);
            // The picture is copied at its own size to the top left corner; the backdrop's edges
            // clip it.
            BitBlt(backdropDC_, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
            SelectObject(from, old);
            DeleteDC(from);
        }
        // The clients bottom first; a client that goes away while it paints is not lost track of.
        std::vector<Client> order = clients_;
        // stable_sort keeps registration order among equal z-levels. Since `order` is a copy, a
        // paint that registers or removes clients cannot upset the loop, and Find skips a client
        // removed by an earlier paint.
        std::stable_sort(order.begin(), order.end(),
                         [](const Client& a, const Client& b) { return a.zLevel < b.zLevel; });
        for (const Client& c : order) {
            if (c.visible && Find(c.client.get())) c.client->Command(BDC_PAINT, nullptr);
        }
    } while (composeAgain_);
    composing_ = false;
}

RECT BackdropHost::Whole() const {
    // Without a window the rectangle stays empty, and Show then does nothing.
    RECT all{0, 0, 0, 0};
    if (window_) GetClientRect(window_, &all);
    return all;
}

void BackdropHost::Show(const RECT& area, const RECT* excluded) {
    // Needs both a window and a backdrop, and returns on an empty area.
    if (!window_ || !backdropDC_ || area.right <= area.left || area.bottom <= area.top) return;
    HDC dc = GetDC(window_);
    if (!dc) return;
    // The clip is excluded only on this window context, which is released at the end, so later
    // paints are not affected.
    if (excluded)
        ExcludeClipRect(dc, excluded->left, excluded->top, excluded->right, excluded->bottom);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, backdropDC_,
           area.left, area.top, SRCCOPY);
    ReleaseDC(window_, dc);
}

void BackdropHost::AdoptWindow(HWND window) {
    // The painter maps the child's client origin through the screen into the host's client
    // coordinates. For a child at (30, 40) on the host, a paint of its rectangle (0, 0, 10, 10)
    // copies the backdrop from (30, 40). It captures `this` and stays in place until Shut clears
    // it.
    platform::gdi::SetWindowBackgroundPainter(window, [this, window](HDC dc, const RECT& r) {
        if (!backdropDC_ || !window_) return;
        POINT at{0, 0};
        ClientToScreen(window, &at);
        ScreenToClient(window_, &at);
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, backdropDC_, at.x + r.left,
               at.y + r.top, SRCCOPY);
    });
}

// ---- the window ----

HRESULT BackdropHost::Place(HWND parent, const RECT& place) {
    // A second Place only moves the window; a change of size then arrives as WM_SIZE, which
    // remakes the backdrop.
    if (window_) {
        MoveWindow(window_, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, TRUE);
        return S_OK;
    }
    window_ = platform::win::CreateChildWindow(
        parent, place, [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            return Proc(hwnd, msg, wParam, lParam);
        });
    if (!window_) return E_FAIL;
    // The backdrop is made before Compose, which needs it, and composed before the window is
    // shown.
    MakeBackdrop(place.right - place.left, place.bottom - place.top);
    Compose();
    ShowWindow(window_, SW_SHOWNORMAL);
    return S_OK;
}

LRESULT BackdropHost::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_FINDBACKDROPHOST:
            // Answers only BDH_QUERYHOST with a non-null out pointer. detach hands the caller a
            // new reference, and 1 tells the sender that a host was found.
            if (wParam != static_cast<WPARAM>(BDH_QUERYHOST) || !lParam) return 0;
            *reinterpret_cast<IBackdropHost**>(lParam) =
                ComPtr<IBackdropHost>(static_cast<IBackdropHost*>(this)).detach();
            return 1;
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole window
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Only the invalid rectangle is copied. Without a backdrop it is left unpainted.
            if (HDC dc = BeginPaint(hwnd, &ps)) {
                if (backdropDC_) {
                    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                           ps.rcPaint.bottom - ps.rcPaint.top, backdropDC_, ps.rcPaint.left,
                           ps.rcPaint.top, SRCCOPY);
                }
                EndPaint(hwnd, &ps);
            }
            return 0;
        }
        case WM_SIZE: {
            BITMAP bm{};
            // Does nothing without a backdrop, or when the bitmap already has the new size, as it
            // does for the size Place made it with. LOWORD is the width and HIWORD the height.
            if (!backdropDC_ || !GetObject(backdropBitmap_, sizeof bm, &bm) ||
                (bm.bmWidth == static_cast<LONG>(LOWORD(lParam)) &&
                 bm.bmHeight == static_cast<LONG>(HIWORD(lParam)))) {
                return 0;
            }
            {
                MakeBackdrop(LOWORD(lParam), HIWORD(lParam));
                BackdropAttachRecord record{backdropDC_, nullptr, nullptr, nullptr,
                                            backdropBitmap_};
                // The old context and bitmap were deleted, so every client is attached again to
                // the new ones before the recomposition.
                SendToClients(BDC_ATTACH, &record);
                Compose();
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// ---- the clients ----

BackdropHost::Client* BackdropHost::Find(IBackdropClient* client) {
    // A null client never matches. The pointer returned points into clients_ and lasts only until
    // clients_ changes.
    for (Client& c : clients_) {
        if (client && c.client.get() == client) return &c;
    }
    return nullptr;
}

void BackdropHost::SendToClients(LONG code, void* data) {
    // A copy, so that a client that changes the host's clients while it handles the command does
    // not upset the loop.
    std::vector<Client> all = clients_;
    for (const Client& c : all) c.client->Command(code, data);
}

void BackdropHost::EnableDraw(BOOL allowed) {
    // The BOOL itself travels as the pointer's value; it points at nothing.
    SendToClients(BDC_ENABLEDRAW, reinterpret_cast<void*>(static_cast<std::intptr_t>(allowed)));
}

HRESULT BackdropHost::Command(LONG code, void* data) {
    // Each command is recorded here, before its checks, so refused commands appear in `received`
    // too.
    Received r{code};
    auto* record = static_cast<BackdropClientRecord*>(data);
    if ((code == BDH_REGISTERCLIENT || code == BDH_UPDATECLIENT) && record) {
        r.client = record->client;
        if (record->rect) r.rect = *record->rect;
        r.zLevel = record->zLevel;
        r.visible = record->visible;
        r.hostDraws = record->hostDraws;
        r.last = record->last;
    } else if (code == BDH_REMOVECLIENT) {
        // For BDH_REMOVECLIENT the data is the client pointer itself, not a record.
        r.client = static_cast<IBackdropClient*>(data);
    } else if (code == BDH_REDRAWRECT && data) {
        r.rect = *static_cast<BackdropHostRect*>(data);
    } else if (code == BDH_GETDRAWTARGET && data) {
        auto* target = static_cast<BackdropDrawTarget*>(data);
        // Notes whether the caller set the record's leading pointer; the rectangle is copied only
        // then.
        r.leadingRect = target->rect != nullptr;
        if (target->rect) r.rect = *target->rect;
    }
    received.push_back(r);

    switch (code) {
        case BDH_REGISTERCLIENT: {
            // A null record, a null client or a client already registered is refused. A host not
            // yet placed attaches the client with null, since it has no backdrop yet.
            if (!record || !record->client || Find(record->client)) return E_INVALIDARG;
            Client c{ComPtr<IBackdropClient>(record->client), r.rect, record->zLevel,
                     record->visible, record->hostDraws};
            clients_.push_back(c);
            BackdropAttachRecord attach{backdropDC_, nullptr, nullptr, nullptr, backdropBitmap_};
            c.client->Command(BDC_ATTACH, backdropDC_ ? &attach : nullptr);
            return S_OK;
        }
        case BDH_REMOVECLIENT: {
            Client* c = Find(static_cast<IBackdropClient*>(data));
            if (!c) return E_INVALIDARG;
            // The visibility is read before the erase, which invalidates `c`. The index comes from
            // the pointer's offset into the vector.
            bool shown = c->visible;
            clients_.erase(clients_.begin() + (c - clients_.data()));
            if (shown) {
                Compose();
                Show(Whole());
            }
            return S_OK;
        }
        // The rectangle sent is recorded, but the whole backdrop is recomposed and shown.
        case BDH_REDRAWRECT:
            if (!data) return E_INVALIDARG;
            Compose();
            Show(Whole());
            return S_OK;
        case BDH_GETDRAWTARGET: {
            if (!data) return E_INVALIDARG;
            auto* target = static_cast<BackdropDrawTarget*>(data);
            target->hwnd = window_;
            // The context comes from GetDC on the window; without a window both answers are null.
            target->hdc = window_ ? GetDC(window_) : nullptr;
            return S_OK;
        }
        case BDH_UPDATECLIENT: {
            Client* c = record ? Find(record->client) : nullptr;
            if (!c) return E_INVALIDARG;
            // r.rect stays {0, 0, 0, 0} when the record carries no rectangle, so the client's
            // place becomes empty.
            c->rect = r.rect;
            c->zLevel = record->zLevel;
            c->visible = record->visible;
            c->hostDraws = record->hostDraws;
            const RECT now = RectOf(c->rect);
            Compose();
            // A visible client that draws itself keeps its new place out of the copy: a client at
            // {10, 10, 50, 20} leaves {10, 10, 60, 30} untouched. A hidden client, or one the host
            // draws, gets the whole backdrop shown.
            Show(Whole(), c->hostDraws || !c->visible ? nullptr : &now);
            return S_OK;
        }
        default:
            return E_NOTIMPL;
    }
}

// ---- the object ----

HRESULT BackdropHost::SetClientSite(IOleClientSite* pClientSite) {
    // The site is kept as a counted reference; null clears it.
    site_ = ComPtr<IOleClientSite>(pClientSite);
    return S_OK;
}

HRESULT BackdropHost::GetClientSite(IOleClientSite** ppClientSite) {
    if (!ppClientSite) return E_POINTER;
    *ppClientSite = ComPtr<IOleClientSite>(site_).detach();
    return S_OK;
}

HRESULT BackdropHost::Close(DWORD) {
    // The save option is ignored; closing only shuts the host.
    Shut();
    return S_OK;
}

HRESULT BackdropHost::DoVerb(LONG iVerb, HWND hwndParent, LPCRECT lprcPosRect) {
    // Hide only hides the window, keeping it and the backdrop. Any other verb needs a rectangle
    // and places the window there.
    if (iVerb == OLEIVERB_HIDE) {
        if (window_) ShowWindow(window_, SW_HIDE);
        return S_OK;
    }
    if (!lprcPosRect) return E_INVALIDARG;
    return Place(hwndParent, *lprcPosRect);
}

HRESULT BackdropHost::SetExtent(DWORD, SIZEL* psizel) {
    if (!psizel) return E_POINTER;
    // The extent is only stored and given back; it does not size the window.
    extent_ = *psizel;
    return S_OK;
}

HRESULT BackdropHost::GetExtent(DWORD, SIZEL* psizel) {
    if (!psizel) return E_POINTER;
    *psizel = extent_;
    return S_OK;
}

HRESULT BackdropHost::GetMiscStatus(DWORD, DWORD* pdwStatus) {
    if (!pdwStatus) return E_POINTER;
    *pdwStatus = 0;
    return S_OK;
}

void BackdropHost::Shut() {
    // clients_ is moved out and cleared first, so that whatever a client sends while it is
    // detached finds no clients registered.
    std::vector<Client> going = std::move(clients_);
    clients_.clear();
    for (const Client& c : going) c.client->Command(BDC_ATTACH, nullptr);
    going.clear();
    if (window_) {
        HWND window = window_;
        // The clients' windows stay with the container.
        HWND parent = GetParent(window);
        std::vector<HWND> children;
        // The children are gathered before any is moved, because reparenting changes the chain of
        // siblings being walked.
        for (HWND child = GetWindow(window, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            children.push_back(child);
        }
        for (HWND child : children) {
            // The painter is removed first: it reads this host's backdrop, which is freed below.
            platform::gdi::SetWindowBackgroundPainter(child, nullptr);
            SetParent(child, parent);
        }
        // window_ is cleared before the window procedure is dropped and the window destroyed, so
        // Compose, Show and the painters see no window from then on. A second Shut, from the
        // destructor after Close, finds nothing left to undo.
        window_ = nullptr;
        platform::win::SetWindowProc(window, nullptr);
        DestroyWindow(window);
    }
    FreeBackdrop();
    site_.reset();
}

}  // namespace backdrop
