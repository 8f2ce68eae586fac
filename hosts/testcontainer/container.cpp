/*
 * Runs a test container script: each line is split into words, its command row is found, checked
 * for what it needs and how many words follow, and its handler runs. The handlers share the
 * current control (current_, set by create, load and use), the hosted controls, the form, the
 * backdrop hosts and the property frame, and they write results and failures to out_. Script
 * values pass through ParseValue into variants and come back out through FormatValue in the same
 * notation. A form must be shown before place, backdrop, resize, wait or picture, and a control
 * must be current before the control commands.
 */
#include "hosts/testcontainer/container.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/safearray.h"
#include "platform/files/files.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/picturefile.h"
#include "platform/gdi/qt.h"
#include "platform/ole/oleauto.h"
#include "platform/ole/propbag.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace testcontainer {

using platform::com::ComPtr;
using platform::com::InvokeResult;
using platform::com::Variant;

namespace {

// Compares ASCII letters case-insensitively: "TRUE" matches "true". Lengths must be equal first,
// so "tru" does not match. Characters are cast to unsigned char before tolower.
bool SameWord(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool ParseClass(const std::string& text, CLSID* clsid) {
    // CLSIDFromString takes either a braced CLSID or a registered ProgID; anything else fails.
    std::u16string wide = platform::com::Utf16(text);
    return SUCCEEDED(CLSIDFromString(wide.c_str(), clsid));
}

}  // namespace

std::string Hex(HRESULT hr) {
    char buf[16];
    // Eight upper-case hexadecimal digits: E_FAIL prints as "0x80004005".
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

// Splits at white space, but a double quote toggles quoting, and white space inside quotes stays
// in the word. The quotes stay too, because ParseValue recognises text by its leading quote.
// Inside quotes a backslash takes the next character with it, so \" does not end the quoting. `set
// Caption "a b"` gives three words; an unclosed quote runs to the end of the line.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || !std::isspace(static_cast<unsigned char>(line[i])))) {
            char c = line[i++];
            word += c;
            if (c == '\\' && quoted && i < line.size()) {
                word += line[i++];
            } else if (c == '"') {
                quoted = !quoted;
            }
        }
        words.push_back(word);
    }
    return words;
}

// The value parsers: each returns false with the reason in *error.
bool Refuse(std::string* error, const std::string& why) {
    *error = why;
    // Always false, so a parser can end with `return Refuse(...)`.
    return false;
}

// The values a word names: true, false, empty, missing, nothing; none for another word.
std::optional<Variant> NamedValue(const std::string& text) {
    // Case-insensitive: "TRUE" gives true. "empty" is an empty variant, "missing" the
    // missing-argument variant, and "nothing" a null object.
    if (SameWord(text, "true") || SameWord(text, "false")) {
        return Variant::Bool(SameWord(text, "true"));
    }
    if (SameWord(text, "empty")) return Variant();
    if (SameWord(text, "missing")) return Variant::Missing();
    if (SameWord(text, "nothing")) return Variant::Dispatch(nullptr);
    return std::nullopt;
}

// "nopicture": a picture of type none.
bool MakeNoPicture(Variant* value, std::string* error) {
    // Only the size and the type are filled in; a picture of type none needs no handle.
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_NONE;
    ComPtr<IDispatch> p;
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, p.outVoid()))) {
        return Refuse(error, "cannot make a picture");
    }
    *value = Variant::Dispatch(p.get());
    return true;
}

// The palette of a picture file with a colour table (an image of up to 256 indexed colours), or
// none.
HPALETTE FilePalette(const std::string& file) {
    // The file is read and decoded a second time here, apart from the picture load. A file that
    // cannot be read or decoded gives a null image, whose colour table is empty, so there is no
    // palette.
    std::optional<std::string> bytes =
        platform::files::ReadFile(file, nullptr, platform::gdi::kMaxPictureFileBytes);
    QImage image = bytes ? platform::gdi::DecodePicture(*bytes) : QImage();
    const QList<QRgb> table = image.colorTable();
    if (table.isEmpty() || table.size() > 256) return nullptr;
    // The header's two WORDs plus one entry per colour: 16 colours make 4 + 16 * 4 = 68 bytes.
    // 0x300 is the GDI palette version.
    std::vector<unsigned char> block(2 * sizeof(WORD) + table.size() * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(table.size());
    for (qsizetype i = 0; i < table.size(); ++i) {
        log->palPalEntry[i] =
            PALETTEENTRY{static_cast<BYTE>(qRed(table[i])), static_cast<BYTE>(qGreen(table[i])),
                         static_cast<BYTE>(qBlue(table[i])), 0};
    }
    return CreatePalette(log);
}

// "picture:", "icon:", "metafile:" or "emf:" and a file; a bitmap keeps the file's palette.
bool ReadPictureFile(const std::string& kind, const std::string& file, Variant* value,
                     std::string* error) {
    std::string why;
    // "picture:" asks the loader for a bitmap, and the other kinds are passed as written. The
    // loader's reason is added only when it gave one.
    auto picture = platform::ole::LoadPictureFile(file, kind == "picture" ? "bitmap" : kind, &why);
    if (!picture) {
        return Refuse(error, "cannot read the picture " + file + (why.empty() ? "" : ": " + why));
    }
    if (kind == "picture") {
        // Only a bitmap gets the file's palette; an icon or metafile is left as loaded.
        if (HPALETTE palette = FilePalette(file)) {
            picture->set_hPal(static_cast<OLE_HANDLE>(reinterpret_cast<std::uintptr_t>(palette)));
        }
    }
    *value = Variant::Dispatch(picture.Query<IDispatch>(IID_IPictureDisp).get());
    return true;
}

// "bytes:" and hexadecimal digits, two a byte: an array of bytes.
bool ParseBytes(const std::string& digits, Variant* value, std::string* error) {
    // An odd number of digits is refused before any array exists. "0aff" gives two bytes, 0x0A and
    // 0xFF; "bytes:" alone gives an array of no bytes.
    if (digits.size() % 2) return Refuse(error, "bad bytes " + digits);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(digits.size() / 2));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned byte = 0;
        if (std::from_chars(digits.data() + i, digits.data() + i + 2, byte, 16).ec != std::errc()) {
            // On a bad pair the array is unlocked and destroyed before the refusal.
            SafeArrayUnaccessData(array);
            SafeArrayDestroy(array);
            return Refuse(error, "bad bytes " + digits);
        }
        static_cast<BYTE*>(data)[i / 2] = static_cast<BYTE>(byte);
    }
    SafeArrayUnaccessData(array);
    // The variant takes the array: it is made an array of unsigned bytes that holds it.
    VARIANT* v = value->out();
    v->vt = VT_ARRAY | VT_UI1;
    v->parray = array;
    return true;
}

// "&H<hex>[&]", as the form run-time reads it: a value that fits in 16 bits (up to &HFFFF) is a
// 16-bit whole number (&HFFFF is -1), a larger one a 32-bit one; a trailing "&" makes any value
// 32-bit (&HFFFF& is 65535).
bool ParseHex(const std::string& text, Variant* value, std::string* error) {
    // ParseValue has already checked the "&H" prefix. &HFF gives 255 and &HFFFF gives -1, both
    // 16-bit; &H10000 gives 65536 and &HFFFF& gives 65535, both 32-bit; &H80000018 gives the
    // 32-bit value -2147483624.
    std::string digits = text.substr(2);
    const bool isLong = !digits.empty() && digits.back() == '&';
    if (isLong) digits.pop_back();
    unsigned long long n = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n, 16);
    // Refuses no digits ("&H&"), a value past 64 bits, and any character that is not hexadecimal
    // ("&H1G").
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
        return Refuse(error, "bad number " + text);
    }
    if (n > 0xFFFFFFFFull) return Refuse(error, "bad number " + text + ": more than 32 bits");
    if (!isLong && n <= 0xFFFF) {
        *value = Variant::I2(static_cast<SHORT>(static_cast<USHORT>(n)));
    } else {
        *value = Variant::I4(static_cast<LONG>(static_cast<ULONG>(n)));
    }
    return true;
}

// A whole number (16 bits, 32 bits or else a real; with a trailing "&" always 32 bits), or a real.
bool ParseNumber(const std::string& text, Variant* value, std::string* error) {
    long long whole = 0;
    // A trailing "&" makes the value 32-bit: "12&" gives 12. A lone "&" skips this branch and is
    // refused below.
    if (text.size() > 1 && text.back() == '&') {
        auto r = std::from_chars(text.data(), text.data() + text.size() - 1, whole);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() - 1) {
            return Refuse(error, "bad number " + text);
        }
        if (whole < INT32_MIN || whole > INT32_MAX) {
            return Refuse(error, "bad number " + text + ": more than 32 bits");
        }
        *value = Variant::I4(static_cast<LONG>(whole));
        return true;
    }
    auto r = std::from_chars(text.data(), text.data() + text.size(), whole);
    // 12 gives a 16-bit value, 40000 a 32-bit one, and 3000000000 a double.
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
        if (whole >= -32768 && whole <= 32767) {
            *value = Variant::I2(static_cast<SHORT>(whole));
        } else if (whole >= INT32_MIN && whole <= INT32_MAX) {
            *value = Variant::I4(static_cast<LONG>(whole));
        } else {
            *value = Variant::R8(static_cast<double>(whole));
        }
        return true;
    }
    double real = 0;
    // Only when the text is not a whole number: "10.5" gives a double.
    auto rr = std::from_chars(text.data(), text.data() + text.size(), real);
    if (rr.ec == std::errc() && rr.ptr == text.data() + text.size()) {
        *value = Variant::R8(real);
        return true;
    }
    return Refuse(error, "unknown value " + text);
}

bool ParseValue(const std::string& text, Variant* value, std::string* error) {
    // Tried in this order: quoted text, the named words, nopicture, "kind:" values, &H
    // hexadecimal, then numbers. Quoted text comes first, so a colon inside it is never taken for
    // a kind.
    if (text.empty()) return Refuse(error, "missing value");
    if (text.front() == '"') {
        std::string s;
        if (!platform::ole::UnquoteText(text, &s)) return Refuse(error, "bad text " + text);
        *value = Variant::String(s);
        return true;
    }
    if (auto named = NamedValue(text)) {
        *value = *named;
        return true;
    }
    if (SameWord(text, "nopicture")) return MakeNoPicture(value, error);
    auto colon = text.find(':');
    // Text with any colon that is not a known kind is refused here and never reaches the number
    // parsers.
    if (colon != std::string::npos) {
        std::string kind = text.substr(0, colon), rest = text.substr(colon + 1);
        if (kind == "picture" || kind == "icon" || kind == "metafile" || kind == "emf") {
            return ReadPictureFile(kind, rest, value, error);
        }
        if (kind == "bytes") return ParseBytes(rest, value, error);
        return Refuse(error, "unknown value " + text);
    }
    // A bare "&H" is too short for this test and is refused by ParseNumber.
    if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        return ParseHex(text, value, error);
    }
    return ParseNumber(text, value, error);
}

std::string FormatValue(const VARIANT& v) {
    // Writes a value in the notation ParseValue reads where there is one: booleans as True or
    // False, and text quoted with its escapes.
    switch (v.vt) {
        case VT_EMPTY:
            return "empty";
        case VT_NULL:
            return "null";
        case VT_BOOL:
            return v.boolVal ? "True" : "False";
        case VT_BSTR:
            return platform::ole::QuoteText(platform::com::Utf8(v.bstrVal));
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            if (!v.punkVal) return "nothing";
            // Pictures are summarised by type and size from their saved data; any other object
            // prints as "(object)".
            if (auto picture = platform::com::Query<IPicture>(v.punkVal, IID_IPicture)) {
                auto data = platform::ole::SavePictureData(picture.get());
                if (!data) return "(picture)";
                if (data->type == "none") return "(picture none)";
                return "(picture " + data->type + " " + std::to_string(data->width) + "x" +
                       std::to_string(data->height) + ")";
            }
            return "(object)";
        }
        default: {
            Variant text;
            // VARIANT_NOVALUEPROP keeps the conversion from calling an object's default property.
            // A value that does not convert is described instead.
            if (FAILED(VariantChangeType(text.ptr(), &v, VARIANT_NOVALUEPROP, VT_BSTR))) {
                return platform::com::Describe(v);
            }
            return platform::com::Utf8(text.get().bstrVal);
        }
    }
}

bool WritePng(const QImage& image, const std::string& file) {
    // The image is encoded in memory first, so the file is replaced only after encoding succeeded.
    // A null image writes nothing.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return !image.isNull() && image.save(&buffer, "PNG") &&
           platform::files::ReplaceFile(file, std::string_view(bytes.constData(), bytes.size()));
}

Container::~Container() {
    // The frame is closed before the controls it may be showing. Backdrop hosts leave the shared
    // object list before they close, and the form goes last, after the windows on it.
    frame_.Close();
    for (auto& c : controls_) c->host->Close();
    controls_.clear();
    for (auto& b : backdrops_) {
        objects_->Remove(static_cast<IOleObject*>(b.get()));
        b->Close(0);
    }
    backdrops_.clear();
    form_.reset();
}

namespace {

// Lets the window system handle what is waiting until nothing is left (at most a few seconds, so
// that a control that keeps asking cannot stall): the queued paints and posted messages, a
// window's paint that is due (a see-through control's second paint, after its parent repainted
// behind it), and the showing of the form where the window manager puts it.
void SettleWindows(HWND form, const std::vector<HWND>& windows) {
    // Busy while messages wait, while any visible control window still has an area to paint, or
    // while the form is visible but not yet exposed on the screen.
    auto busy = [&] {
        if (platform::win::MessagesPending()) return true;
        for (HWND window : windows) {
            if (IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE)) return true;
        }
        QWidget* widget = form ? platform::win::WidgetOf(form) : nullptr;
        QWindow* shown = widget ? widget->windowHandle() : nullptr;
        return shown && widget->isVisible() && !shown->isExposed();
    };
    QElapsedTimer clock;
    clock.start();
    int quiet = 0;
    // Each round handles events for up to 20 ms. The loop ends after three quiet rounds in a row,
    // or after 5 seconds.
    while (clock.elapsed() < 5000 && quiet < 3) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        quiet = busy() ? 0 : quiet + 1;
    }
}

// An OLE colour as a script writes it (a value that converts to a number); none, with the reason
// in *error, when it is not one.
std::optional<OLE_COLOR> ParseOleColour(const std::string& text, std::string* error) {
    // Takes any value that converts to a 32-bit number. OleTranslateColor only checks it here, and
    // the colour is returned untranslated.
    Variant value, as;
    if (!ParseValue(text, &value, error)) return std::nullopt;
    COLORREF out = 0;
    if (SUCCEEDED(VariantChangeType(as.ptr(), &value.get(), 0, VT_I4))) {
        OLE_COLOR colour = static_cast<OLE_COLOR>(as.get().lVal);
        // A 16-bit value is masked to 16 bits, so &HFFFF, read as -1, becomes 0x0000FFFF instead
        // of 0xFFFFFFFF.
        if (value.vt() == VT_I2) colour &= 0xFFFF;
        if (SUCCEEDED(OleTranslateColor(colour, nullptr, &out))) return colour;
    }
    *error = "bad colour " + text;
    return std::nullopt;
}

// The same as a colour to draw.
std::optional<COLORREF> ParseColour(const std::string& text, std::string* error) {
    // As ParseOleColour, then translated to the colour to draw, so a system colour becomes its
    // current value.
    std::optional<OLE_COLOR> colour = ParseOleColour(text, error);
    COLORREF out = 0;
    if (!colour || FAILED(OleTranslateColor(*colour, nullptr, &out))) return std::nullopt;
    return out;
}

// The rectangle of args[1..4] (x, y, width, height in pixels, each within +-4096); a width or
// height below `least` is refused.
std::optional<RECT> ParseRect(const std::vector<std::string>& args, int least) {
    // Reads args[1] to args[4], which the command rows guarantee. "10 20 30 40" gives {10, 20, 40,
    // 60}. `least` applies only to the width and height: 0 for place and 1 for backdrop.
    int v[4];
    for (int i = 0; i < 4; ++i) {
        auto r = std::from_chars(args[i + 1].data(), args[i + 1].data() + args[i + 1].size(), v[i]);
        if (r.ec != std::errc() || v[i] < -4096 || v[i] > 4096 || (i >= 2 && v[i] < least)) {
            return std::nullopt;
        }
    }
    return RECT{v[0], v[1], v[0] + v[2], v[1] + v[3]};
}

}  // namespace

void Container::GiveFormAmbients(platform::ole::HostedControl& host) {
    // Without a form the ambient is left alone. MakeForm later gives it to every existing control.
    if (form_) host.Site().SetAmbient(DISPID_AMBIENT_BACKCOLOR, Variant::UI4(formColour_));
}

void Container::Settle() {
    std::vector<HWND> windows;
    for (auto& c : controls_) {
        // Only controls placed in a window are watched for pending paints.
        if (HWND window = c->host->Window()) windows.push_back(window);
    }
    SettleWindows(form_ ? form_->Handle() : nullptr, windows);
}

bool Container::MakeForm(const Call& call) {
    const auto& args = call.args;
    // The form is a widget, so it needs the GUI application that --gui creates.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return Fail("the form needs --gui");
    }
    int size[2] = {0, 0};
    // The size and colour are checked before the "already shown" check, so a bad size is reported
    // as such.
    if (!ParseFormSize(args, size)) return false;
    OLE_COLOR colour = platform::ole::kFormBackColor;
    if (args.size() == 4) {
        std::string error;
        std::optional<OLE_COLOR> given = ParseOleColour(args[3], &error);
        if (!given) return Fail(error);
        colour = *given;
    }
    if (form_) return Fail("the form is shown already");
    COLORREF back = 0;
    // The form paints with the translated colour, while formColour_ keeps the OLE colour for the
    // ambient, so a system colour reaches the controls as a system colour.
    OleTranslateColor(colour, nullptr, &back);
    form_ = std::make_unique<Form>(size[0], size[1], back);
    formColour_ = colour;
    for (auto& c : controls_) GiveFormAmbients(*c->host);
    Settle();
    out_ << "form " << size[0] << "x" << size[1] << "\n";
    return true;
}

bool Container::ParseFormSize(const std::vector<std::string>& args, int size[2]) {
    for (int i = 0; i < 2; ++i) {
        auto r =
            std::from_chars(args[i + 1].data(), args[i + 1].data() + args[i + 1].size(), size[i]);
        // Each side must be from 1 to 4096 pixels.
        if (r.ec != std::errc() || size[i] <= 0 || size[i] > 4096) {
            return Fail("bad size " + args[i + 1]);
        }
    }
    return true;
}

bool Container::ResizeForm(const Call& call) {
    int size[2] = {0, 0};
    if (!ParseFormSize(call.args, size)) return false;
    // The "resize" row needs a form, so form_ is set here.
    form_->Resize(size[0], size[1]);
    Settle();
    out_ << "form " << size[0] << "x" << size[1] << "\n";
    return true;
}

bool Container::Place(const Call& call) {
    Control* c = current_;
    std::optional<RECT> pos = ParseRect(call.args, 0);
    if (!pos) return Fail("bad rectangle");
    // Activating an already placed control moves it to the new rectangle.
    HRESULT hr = c->host->Activate(form_->Handle(), *pos);
    if (FAILED(hr)) return Fail("cannot place " + c->name + ": " + Hex(hr));
    if (HWND window = c->host->Window()) {
        // On a backdrop host the window shows the host's backdrop beneath it.
        bool onHost = false;
        // A control whose window was parented to a backdrop host's window takes the host's
        // backdrop as its background; any other takes the form's.
        for (auto& b : backdrops_) {
            if (GetParent(window) == b->Window()) {
                b->AdoptWindow(window);
                onHost = true;
            }
        }
        if (!onHost) form_->AdoptWindow(window);
    }
    return true;
}

bool Container::MakeBackdrop(const Call& call) {
    const auto& args = call.args;
    std::optional<RECT> pos = ParseRect(args, 1);
    if (!pos) return Fail("bad rectangle");
    auto host = backdrop::BackdropHost::Create();
    // Seven words give two colours, six give a picture, and five keep the default gradient. The
    // bottom colour is parsed only when the top one was read, so `error` holds the first failure.
    if (args.size() == 7) {
        std::string error;
        std::optional<COLORREF> top = ParseColour(args[5], &error);
        std::optional<COLORREF> bottom = top ? ParseColour(args[6], &error) : std::nullopt;
        if (!bottom) return Fail(error);
        host->SetGradient(*top, *bottom);
    } else if (args.size() == 6) {
        if (args[5].rfind("picture:", 0) != 0) return Fail("usage: picture:<file>");
        std::string why;
        // substr(8) drops "picture:". A picture that cannot be read means no host is placed.
        if (!host->LoadPicture(args[5].substr(8), &why)) return Fail(why);
    }
    HRESULT hr = host->Place(form_->Handle(), *pos);
    if (FAILED(hr)) return Fail("cannot place the backdrop: " + Hex(hr));
    // The host joins the container's objects only once placed; hosts are numbered from 1 in the
    // order made.
    objects_->Add(static_cast<IOleObject*>(host.get()));
    backdrops_.push_back(host);
    Settle();
    out_ << "backdrop " << backdrops_.size() << "\n";
    return true;
}

bool Container::Wait(const Call&) {
    Settle();
    for (auto& c : controls_) {
        HWND window = c->host->Window();
        if (!window) continue;
        int count = platform::win::PaintCount(window);
        // Prints the paints since the last wait only when there were some, then remembers the
        // count for the next wait.
        if (count != c->paintsSeen)
            out_ << "painted " << c->name << " " << count - c->paintsSeen << "\n";
        c->paintsSeen = count;
    }
    for (std::size_t i = 0; i < backdrops_.size(); ++i) {
        out_ << "backdrop " << i + 1 << " " << backdrops_[i]->Clients().size() << " clients\n";
    }
    return true;
}

bool Container::WritePicture(const Call& call) {
    const auto& args = call.args;
    QImage image = form_->Picture();
    if (args.size() == 3) {
        Control* found = nullptr;
        for (auto& c : controls_) {
            if (c->name == args[2]) found = c.get();
        }
        // With a name, only the area the control's site is placed at is written. The control must
        // have a window.
        if (!found || !found->host->Window()) return Fail("no placed control " + args[2]);
        image = form_->Picture(found->host->Site().Place());
    }
    if (!WritePng(image, args[1])) return Fail("cannot write " + args[1]);
    RECT onScreen;
    GetWindowRect(form_->Handle(), &onScreen);
    // The position is the form window's rectangle on the screen.
    out_ << "wrote " << args[1] << " (form at " << onScreen.left << " " << onScreen.top << ")\n";
    return true;
}

bool Container::Fail(const std::string& why) {
    // Always false, so a handler can end with `return Fail(...)`.
    out_ << "failed: " << why << "\n";
    return false;
}

bool Container::Misused(const Call& call) {
    // Prints the command's usage line from its row.
    return Fail(call.command.Usage());
}

DISPID Container::Member(Control& c, const std::string& text) {
    // "#3" is DISPID 3, while "#x" or "#3x" gives DISPID_UNKNOWN, so the caller reports no member.
    // A lone "#" is looked up as a name.
    if (text.size() > 1 && text[0] == '#') {
        long long id = 0;
        auto r = std::from_chars(text.data() + 1, text.data() + text.size(), id);
        if (r.ec == std::errc() && r.ptr == text.data() + text.size())
            return static_cast<DISPID>(id);
        return DISPID_UNKNOWN;
    }
    return platform::com::DispIdOf(c.host->Dispatch(), text);
}

bool Container::Report(const std::string& member, const InvokeResult& r, const Given* given) {
    if (r.ok()) return true;
    // An automation exception prints the control's error number and text. For a property put it
    // adds the literal and, when the parsed value prints differently, that value too: "set X
    // &HFFFF" adds "(X = &HFFFF, read as -1)".
    if (r.hr == DISP_E_EXCEPTION) {
        out_ << "error " << r.ErrorNumber() << ": " << r.description;
        if (given) {
            // The value refused, as the script wrote it and as it was read.
            const std::string read = FormatValue(given->value.get());
            out_ << " (" << member << " = " << given->literal;
            if (read != given->literal) out_ << ", read as " << read;
            out_ << ")";
        }
        out_ << "\n";
    } else {
        out_ << "failed: " << member << ": " << Hex(r.hr) << "\n";
    }
    return false;
}

bool Container::Register(const Call& call) {
    // The library's own registration entry runs; the container writes no registry data itself.
    if (!RunServerEntry(call.args[1], "DllRegisterServer")) return false;
    out_ << "registered " << call.args[1] << "\n";
    return true;
}

bool Container::Unregister(const Call& call) {
    if (!RunServerEntry(call.args[1], "DllUnregisterServer")) return false;
    out_ << "unregistered " << call.args[1] << "\n";
    return true;
}

bool Container::RunServerEntry(const std::string& library, const char* entry) {
    HMODULE module = LoadLibraryA(library.c_str());
    if (!module) return Fail("cannot load " + library);
    auto fn = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, entry));
    // The entry runs while the library is loaded. The library is freed before the results are
    // judged.
    HRESULT hr = fn ? fn() : E_FAIL;
    FreeLibrary(module);
    if (!fn) return Fail(library + " has no " + entry);
    if (FAILED(hr)) return Fail(std::string(entry) + " returned " + Hex(hr));
    return true;
}

bool Container::Create(const Call& call) {
    // Without a name the control is called Control1.
    return MakeControl(call.args[1], call.args.size() == 3 ? call.args[2] : "Control1", true);
}

bool Container::MakeControl(const std::string& className, const std::string& name, bool initNew) {
    CLSID clsid;
    if (!ParseClass(className, &clsid)) return Fail("unknown class " + className);
    auto c = std::make_unique<Control>();
    c->name = name;
    c->className = className;
    c->host = std::make_unique<platform::ole::HostedControl>();
    // The control is created and hooked up before any control of the same name is touched, so a
    // create that fails leaves the old control in place.
    HRESULT hr = c->host->Create(clsid, name, false);
    if (FAILED(hr)) return Fail("cannot create " + className + ": " + Hex(hr));
    c->host->JoinContainer(objects_.get());
    GiveFormAmbients(*c->host);
    // Each callback captures the control's name by value, and `this`.
    c->host->Events().onEvent = [this, n = name](const platform::ole::EventSink::Event& e) {
        out_ << "event " << n << "." << e.name;
        for (const auto& a : e.args) out_ << " " << FormatValue(a.get());
        out_ << "\n" << std::flush;  // a watcher sees events the user causes at once
    };
    // Property change notices print under both "on" and "view".
    c->host->Site().onChanged = [this, n = name](DISPID id) {
        if (notices_ != Notices::Off) out_ << "notice " << n << " " << id << "\n";
    };
    c->host->Site().onViewChange = [this, n = name] {
        if (notices_ == Notices::View) out_ << "view " << n << " changed\n";
    };
    // The container's own property frame, which the script then works with its frame commands.
    c->host->Site().onShowPropertyFrame = [this, control = c.get()] {
        return frame_.Run({"frame", "open"}, control->host->Object(), control->name) ? S_OK
                                                                                     : E_FAIL;
    };
    // Load passes false: the control is then initialised from its property bag instead.
    if (initNew) {
        hr = c->host->InitNew();
        if (FAILED(hr)) return Fail("InitNew of " + name + ": " + Hex(hr));
    }
    // A control of the same name is closed and replaced, so names stay unique.
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        if ((*it)->name == name) {
            (*it)->host->Close();
            controls_.erase(it);
            break;
        }
    }
    controls_.push_back(std::move(c));
    // The new control becomes current.
    current_ = controls_.back().get();
    out_ << "created " << name << " " << platform::com::GuidToString(clsid) << "\n";
    return true;
}

bool Container::Set(const Call& call) {
    return Put(call, false);
}

bool Container::SetRef(const Call& call) {
    return Put(call, true);
}

bool Container::Put(const Call& call, bool byReference) {
    const auto& args = call.args;
    Control* c = current_;
    DISPID id = Member(*c, args[1]);
    if (id == DISPID_UNKNOWN) return Fail("no member " + args[1]);
    // The literal is kept with the value so Report can show both.
    Given given{args[2], Variant()};
    std::string error;
    if (!ParseValue(args[2], &given.value, &error)) return Fail(error);
    // byReference makes this a put by reference (setref), used for objects.
    return Report(args[1],
                  platform::com::PutProperty(c->host->Dispatch(), id, given.value, byReference),
                  &given);
}

bool Container::Get(const Call& call) {
    const auto& args = call.args;
    Control* c = current_;
    DISPID id = Member(*c, args[1]);
    if (id == DISPID_UNKNOWN) return Fail("no member " + args[1]);
    auto r = platform::com::GetProperty(c->host->Dispatch(), id);
    // Failures are printed by Report; the value is printed only on success.
    if (!Report(args[1], r)) return false;
    out_ << args[1] << " = " << FormatValue(r.value.get()) << "\n";
    return true;
}

bool Container::CallMethod(const Call& call) {
    const auto& args = call.args;
    Control* c = current_;
    DISPID id = Member(*c, args[1]);
    if (id == DISPID_UNKNOWN) return Fail("no member " + args[1]);
    std::vector<Variant> values;
    std::vector<std::unique_ptr<Variant>> targets;  // what by-reference values point to
    // Arguments are passed in the order written. "byref:" is stripped and the rest parsed as any
    // value.
    for (std::size_t i = 2; i < args.size(); ++i) {
        Variant v;
        std::string error;
        bool byRef = args[i].rfind("byref:", 0) == 0;
        if (!ParseValue(byRef ? args[i].substr(6) : args[i], &v, &error)) return Fail(error);
        if (byRef) {
            // Each target lives on the heap, so its address stays fixed while `values` grows.
            targets.push_back(std::make_unique<Variant>(v));
            VARIANT ref;
            VariantInit(&ref);
            VARIANT* target = targets.back()->ptr();
            ref.vt = static_cast<VARTYPE>(target->vt | VT_BYREF);
            // The reference points at the target's value: at its array pointer for arrays,
            // otherwise at the start of its value union (iVal), where every other value member
            // also starts. A BSTR is pointed at through bstrVal.
            ref.byref = (target->vt & VT_ARRAY) ? static_cast<void*>(&target->parray)
                                                : static_cast<void*>(&target->iVal);
            if (target->vt == VT_BSTR) ref.pbstrVal = &target->bstrVal;
            VARIANT* slot = v.out();
            *slot = ref;  // borrowed: a by-reference variant owns nothing
        }
        values.push_back(std::move(v));
    }
    auto r = platform::com::CallMethod(c->host->Dispatch(), id, values);
    for (auto& v : values) {
        // The borrowed references are cleared so they are not freed; each target is freed once, by
        // its own Variant.
        if (v.vt() & VT_BYREF) VariantInit(v.ptr());
    }
    if (!Report(args[1], r)) return false;
    // A method that returns nothing prints nothing on success.
    if (r.value.vt() != VT_EMPTY)
        out_ << args[1] << " returned " << FormatValue(r.value.get()) << "\n";
    return true;
}

bool Container::Save(const Call& call) {
    const auto& args = call.args;
    Control* c = current_;
    // A third word other than all or changed is misuse. Two words, or "all", save every property;
    // "changed" saves only those that differ from their defaults.
    if (args.size() == 3 && args[2] != "all" && args[2] != "changed") return Misused(call);
    auto bag = platform::ole::CreateTextPropertyBag();
    HRESULT hr = c->host->Save(bag.get(), args.size() == 2 || args[2] == "all");
    if (FAILED(hr)) return Fail("Save: " + Hex(hr));
    std::string error;
    // The bag text is indented by 4 between "Begin <class> <name>" and "End".
    if (!platform::files::ReplaceFile(
            args[1], "Begin " + c->className + " " + c->name + "\n" + bag->ToText(4) + "End\n",
            &error)) {
        return Fail(error);
    }
    out_ << "saved " << c->name << " to " << args[1] << "\n";
    return true;
}

bool Container::Load(const Call& call) {
    const auto& args = call.args;
    std::optional<std::string> bytes = platform::files::ReadFile(args[1]);
    if (!bytes) return Fail("cannot read " + args[1] + ": " + std::strerror(errno));
    std::istringstream file(*bytes);
    std::string header, line, body;
    // The first line is the header. The body runs up to the first line that is "End" once trailing
    // spaces and carriage returns are removed; body lines are kept as they stand.
    std::getline(file, header);
    bool ended = false;
    while (std::getline(file, line)) {
        std::string trimmed = line;
        while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ' '))
            trimmed.pop_back();
        if (trimmed == "End") {
            ended = true;
            break;
        }
        body += line + "\n";
    }
    auto words = Words(header);
    // The header must be three words, "Begin <class> <name>", and the file must reach "End".
    if (words.size() != 3 || words[0] != "Begin" || !ended) {
        return Fail(args[1] + " is not a saved control");
    }
    std::string error;
    auto bag = platform::ole::ParseTextPropertyBag(body, &error);
    if (!bag) return Fail(args[1] + ": " + error);
    // A name given to the command replaces the one saved in the file.
    std::string name = args.size() == 3 ? args[2] : words[2];
    // The control is created without InitNew and then loaded from the bag, the way a form loads
    // its controls.
    if (!MakeControl(words[1], name, false)) return false;
    HRESULT hr = current_->host->Load(bag.get());
    if (FAILED(hr)) return Fail("Load: " + Hex(hr));
    out_ << "loaded " << name << " from " << args[1] << "\n";
    return true;
}

bool Container::Print(const Call& call) {
    Control* c = current_;
    if (!qApp) return Fail("printing needs --gui");
    std::string target = call.args[1];
    HDC dc = nullptr;
    // "printer:" and a name picks that printer, and "printer:" alone the default one. Anything
    // else is a file the PDF printer writes.
    if (target.rfind("printer:", 0) == 0) {
        target = target.substr(8);
        if (target.empty()) target = platform::gdi::DefaultPrinterName();
        if (target.empty()) return Fail("no printer");
        dc = CreateDCA("WINSPOOL", target.c_str(), nullptr, nullptr);
    } else {
        dc = CreateDCA(nullptr, kPdfPrinter, target.c_str(), nullptr);
    }
    if (!dc) return Fail("no printer " + target);
    DOCINFOA info{sizeof(DOCINFOA), c->name.c_str(), nullptr, nullptr, 0};
    // As a form run-time's printer object does when its context is asked for: a document and a
    // page are started.
    StartDocA(dc, &info);
    StartPage(dc);
    // The control receives the context's handle as a 32-bit number.
    auto handle = Variant::I4(static_cast<LONG>(reinterpret_cast<std::uintptr_t>(dc)));
    DISPID id = Member(*c, "PrinterhDC");
    bool put = Report("PrinterhDC", platform::com::PutProperty(c->host->Dispatch(), id, handle));
    // The document is ended and the context deleted whether or not the put succeeded; the put's
    // failure is reported first.
    bool ended = EndDoc(dc) > 0;
    DeleteDC(dc);
    if (!put) return false;
    if (!ended) return Fail("the printer could not print");
    out_ << "printed " << target << "\n";
    return true;
}

using platform::gdi::HimetricFromPixels;
using platform::gdi::PixelsFromHimetric;

bool Container::View(const Call& call) {
    const auto& args = call.args;
    Control* c = current_;
    // Takes a file alone, or a file with width and height; three words are misuse.
    if (args.size() == 3) return Misused(call);
    auto view = ComPtr<IUnknown>(c->host->Object()).Query<IViewObject2>(IID_IViewObject2);
    if (!view) return Fail(c->name + " has no view");
    SIZEL extent{0, 0};
    if (FAILED(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent))) {
        return Fail(c->name + " has no extent");
    }
    // By default the picture has the control's own extent, turned from HIMETRIC to pixels. A size
    // given to the command replaces it and sends the drawing through a metafile.
    int size[2] = {PixelsFromHimetric(extent.cx), PixelsFromHimetric(extent.cy)};
    const bool metafile = args.size() == 4;
    for (int i = 0; metafile && i < 2; ++i) {
        auto r =
            std::from_chars(args[i + 2].data(), args[i + 2].data() + args[i + 2].size(), size[i]);
        if (r.ec != std::errc() || size[i] <= 0 || size[i] > 4096) {
            return Fail("bad size " + args[i + 2]);
        }
    }
    // Also refuses an extent that comes out at 0 or above 4096 pixels.
    if (size[0] <= 0 || size[1] <= 0 || size[0] > 4096 || size[1] > 4096) {
        return Fail(c->name + " is " + std::to_string(size[0]) + "x" + std::to_string(size[1]) +
                    ", no size to draw at");
    }
    // The picture starts as the form's back colour (white without a form).
    COLORREF back = form_ ? form_->BackColor() : RGB(255, 255, 255);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = platform::gdi::BitmapFromImage([&] {
        QImage blank(size[0], size[1], QImage::Format_RGB32);
        blank.fill(qRgb(GetRValue(back), GetGValue(back), GetBValue(back)));
        return blank;
    }());
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECTL bounds{0, 0, size[0], size[1]};
    HRESULT hr = S_OK;
    if (metafile) {
        // Recorded into a metafile, which is then played onto the picture.
        const RECT frame{0, 0, HimetricFromPixels(size[0]), HimetricFromPixels(size[1])};
        HDC meta = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
        hr = meta ? view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, meta, &bounds,
                               &bounds, nullptr, 0)
                  : E_OUTOFMEMORY;
        HENHMETAFILE recorded = meta ? CloseEnhMetaFile(meta) : nullptr;
        const RECT whole{0, 0, size[0], size[1]};
        if (recorded) {
            PlayEnhMetaFile(dc, recorded, &whole);
            DeleteEnhMetaFile(recorded);
        }
    } else {
        hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr,
                        nullptr, 0);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    // The bitmap is read into an image and freed before the result of Draw is checked, so a failed
    // draw leaves no bitmap behind.
    QImage image = platform::gdi::ImageOf(bitmap);
    DeleteObject(bitmap);
    if (FAILED(hr)) return Fail("Draw: " + Hex(hr));
    if (!WritePng(image, args[1])) return Fail("cannot write " + args[1]);
    out_ << "drew " << c->name << " into " << args[1] << " (" << size[0] << "x" << size[1]
         << (metafile ? ", through a metafile" : "") << ")\n";
    return true;
}

bool Container::ColourSet(const Call&) {
    Control* c = current_;
    auto view = ComPtr<IUnknown>(c->host->Object()).Query<IViewObject>(IID_IViewObject);
    if (!view) return Fail(c->name + " has no view");
    LOGPALETTE* set = nullptr;
    HRESULT hr = view->GetColorSet(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &set);
    if (FAILED(hr)) return Fail("GetColorSet: " + Hex(hr));
    // S_FALSE or no set means the control has no colour set.
    if (hr != S_OK || !set) {
        out_ << "colourset " << c->name << ": none\n";
        return true;
    }
    // Each colour as an OLE colour written the way a script writes one.
    out_ << "colourset " << c->name << ": " << set->palNumEntries << " colours";
    for (WORD i = 0; i < set->palNumEntries; ++i) {
        const PALETTEENTRY& e = set->palPalEntry[i];
        char colour[16];
        // Blue, green, red, the order an OLE colour is written in: pure red (255, 0, 0) prints as
        // &H0000FF&.
        std::snprintf(colour, sizeof colour, " &H%02X%02X%02X&", e.peBlue, e.peGreen, e.peRed);
        out_ << colour;
    }
    out_ << "\n";
    // The set came from the task allocator and is freed with it.
    CoTaskMemFree(set);
    return true;
}

bool Container::Verbs(const Call&) {
    Control* c = current_;
    auto ole = ComPtr<IUnknown>(c->host->Object()).Query<IOleObject>(IID_IOleObject);
    ComPtr<IEnumOLEVERB> verbs;
    HRESULT hr = ole ? ole->EnumVerbs(verbs.out()) : E_NOINTERFACE;
    if (FAILED(hr) || !verbs) return Fail(c->name + " has no verbs: " + Hex(hr));
    OLEVERB verb{};
    // Stops at the first call that does not give S_OK; each verb's name is freed once printed.
    while (verbs->Next(1, &verb, nullptr) == S_OK) {
        out_ << "verb " << verb.lVerb << " " << platform::com::Utf8FromWide(verb.lpszVerbName)
             << "\n";
        CoTaskMemFree(verb.lpszVerbName);
    }
    return true;
}

bool Container::Verb(const Call& call) {
    const auto& args = call.args;
    Control* c = current_;
    LONG number = 0;
    // A signed number, so the standard negative verbs such as -3 are taken; anything else is
    // misuse.
    if (std::from_chars(args[1].data(), args[1].data() + args[1].size(), number).ec !=
        std::errc()) {
        return Misused(call);
    }
    auto ole = ComPtr<IUnknown>(c->host->Object()).Query<IOleObject>(IID_IOleObject);
    if (!ole) return Fail(c->name + " has no verbs");
    // In place on the form where the control was placed, or else at the form's corner in its
    // own size.
    RECT place = c->host->Site().Place();
    // A control not yet placed gets its own extent at the form's corner.
    if (place.right <= place.left || place.bottom <= place.top) {
        SIZEL extent{0, 0};
        ole->GetExtent(DVASPECT_CONTENT, &extent);
        place = RECT{0, 0, PixelsFromHimetric(extent.cx), PixelsFromHimetric(extent.cy)};
    }
    HWND formWindow = form_ ? form_->Handle() : nullptr;
    // A control without a window gets the form and the place through its site before the verb
    // runs, so an activating verb finds where to go.
    if (formWindow && !c->host->Window()) c->host->Site().SetInPlace(formWindow, place);
    HRESULT hr = ole->DoVerb(number, formWindow, &place);
    if (FAILED(hr)) return Fail("verb " + args[1] + ": " + Hex(hr));
    // A window the verb made is adopted by the form, so it shows the form's background.
    if (HWND window = c->host->Window(); window && form_) form_->AdoptWindow(window);
    out_ << "did verb " << number;
    // OLEOBJ_S_INVALIDVERB is a success: the control ran its primary verb instead.
    if (hr == OLEOBJ_S_INVALIDVERB) out_ << " (unknown to " << c->name << ": its primary verb)";
    out_ << "\n";
    return true;
}

bool Container::Use(const Call& call) {
    // Only switches the current control; nothing else changes.
    for (auto& c : controls_) {
        if (c->name == call.args[1]) {
            current_ = c.get();
            return true;
        }
    }
    return Fail("no control " + call.args[1]);
}

bool Container::CloseControl(const Call& call) {
    // Without a name the current control is closed. With neither a name nor a current control, the
    // failure names an empty control.
    std::string name = call.args.size() > 1 ? call.args[1] : (current_ ? current_->name : "");
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        if ((*it)->name == name) {
            // The frame is closed whatever control is closing, not only the one it shows.
            frame_.Close();
            (*it)->host->Close();
            // The current control is cleared only when it is the one closed, so later control
            // commands fail with "no control".
            if (current_ == it->get()) current_ = nullptr;
            controls_.erase(it);
            return true;
        }
    }
    return Fail("no control " + name);
}

bool Container::Mode(const Call& call) {
    const std::string& mode = call.args[1];
    if (mode != "design" && mode != "run") return Misused(call);
    // Run mode is user mode true and design mode false.
    current_->host->Site().SetUserMode(mode == "run");
    return true;
}

bool Container::Show(const Call& call) {
    std::optional<std::string> bytes = platform::files::ReadFile(call.args[1]);
    if (!bytes) return Fail("cannot read " + call.args[1] + ": " + std::strerror(errno));
    // The file's bytes are printed as they are, with no added line end.
    out_ << *bytes;
    return true;
}

bool Container::Free(const Call&) {
    // Asks COM to unload every library that has no objects left.
    CoFreeUnusedLibraries();
    return true;
}

bool Container::SetNotices(const Call& call) {
    // "view" prints view changes as well as property notices, and "off" prints neither.
    static const std::map<std::string, Notices> kModes = {
        {"on", Notices::On}, {"view", Notices::View}, {"off", Notices::Off}};
    auto mode = kModes.find(call.args[1]);
    if (mode == kModes.end()) return Misused(call);
    notices_ = mode->second;
    return true;
}

bool Container::Sleep(const Call& call) {
    const std::string& text = call.args[1];
    int ms = 0;
    // A negative or unreadable count is misuse.
    if (std::from_chars(text.data(), text.data() + text.size(), ms).ec != std::errc() || ms < 0) {
        return Misused(call);
    }
    // Without a Qt application there is no event loop, so the thread just sleeps.
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return true;
    }
    // The event loop waits for the form's and the controls' events until the deadline, and
    // handles each as it comes.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return true;
}

bool Container::Echo(const Call& call) {
    // Prints the rest of the raw line after the command word, so quotes and inner spacing stay as
    // written: `echo  a  "b"` prints `a  "b"`.
    const std::string& text = call.line;
    std::size_t at = text.find(call.args[0]) + call.args[0].size();
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    out_ << text.substr(at) << "\n";
    return true;
}

bool Container::Frame(const Call& call) {
    return frame_.Run(call.args, current_ ? current_->host->Object() : nullptr,
                      current_ ? current_->name : "");
}

std::span<const Container::Command> Container::Commands() {
    // The rows are in the order the usage text lists them. A row allowing from 0 to kAnyWords
    // takes any trailing note on the line.
    static const Command kCommands[] = {
        {"register", 1, 1, kNeedsNothing, "<library>",
         "loads the library and runs its DllRegisterServer", &Container::Register},
        {"unregister", 1, 1, kNeedsNothing, "<library>",
         "loads the library and runs its DllUnregisterServer", &Container::Unregister},
        {"create", 1, 2, kNeedsNothing, "<ProgID|{CLSID}> [<name>]",
         "a new control (InitNew), named <name> (default Control1), which becomes the current "
         "control",
         &Container::Create},
        {"use", 1, 1, kNeedsNothing, "<name>", "makes another control current", &Container::Use},
        {"close", 0, kAnyWords, kNeedsNothing, "[<name>]",
         "releases a control (without a name the current one)", &Container::CloseControl},
        {"mode", 1, 1, kNeedsControl, "design|run",
         "the ambient user mode of the current control's site", &Container::Mode},
        {"set", 2, 2, kNeedsControl, "<member> <value>",
         "a property put (the member by name, or #<dispid>)", &Container::Set},
        {"setref", 2, 2, kNeedsControl, "<member> <value>", "a property put by reference (objects)",
         &Container::SetRef},
        {"get", 1, 1, kNeedsControl, "<member>", "prints \"<member> = <value>\"", &Container::Get},
        {"call", 1, kAnyWords, kNeedsControl, "<member> [<value> ...]",
         "a method call; prints \"<member> returned <value>\" when it returns one",
         &Container::CallMethod},
        {"save", 1, 2, kNeedsControl, "<file> [all|changed]",
         "writes the current control's properties (all of them, or only those that differ from "
         "their defaults)",
         &Container::Save},
        {"load", 1, 2, kNeedsNothing, "<file> [<name>]",
         "a new control of the class the file names, loaded from it (without InitNew first, as a "
         "form loads its controls)",
         &Container::Load},
        {"show", 1, 1, kNeedsNothing, "<file>", "prints a file (as saved)", &Container::Show},
        {"free", 0, kAnyWords, kNeedsNothing, "", "unloads the libraries nobody uses any more",
         &Container::Free},
        {"form", 2, 3, kNeedsNothing, "<width> <height> [<colour>]",
         "shows the form (needs --gui): a window of that client size in pixels and back colour "
         "(an OLE colour, default &H8000000F), which is the ambient back colour of its controls "
         "(a control's site also answers a form's fore colour, font, user mode and the control's "
         "name as its display name); prints \"form <width>x<height>\"",
         &Container::MakeForm},
        {"resize", 2, 2, kNeedsForm, "<width> <height>",
         "gives the form a new client size in pixels (its controls stay where they are); prints "
         "\"form <width>x<height>\"",
         &Container::ResizeForm},
        {"place", 4, 4, kNeedsControl | kNeedsForm, "<x> <y> <width> <height>",
         "puts the current control on the form in place at that rectangle (pixels): it becomes "
         "in-place active and its window shows there; placed again, it moves",
         &Container::Place},
        {"backdrop", 4, 6, kNeedsForm,
         "<x> <y> <width> <height> [<colour1> <colour2>|picture:<file>]",
         "puts a backdrop host on the form at that rectangle (pixels), with a gradient from "
         "colour1 at the top to colour2 at the bottom (OLE colours) or a picture, and prints "
         "\"backdrop <n>\", its number; a shape control placed over it afterwards finds it and "
         "sits on it, placed in the host's coordinates",
         &Container::MakeBackdrop},
        {"wait", 0, kAnyWords, kNeedsForm, "",
         "lets the form and its controls handle what is waiting (paints, posted messages, a "
         "see-through control's second paint after its parent repainted behind it, the window "
         "manager's showing of the form), then prints \"painted <name> <n>\" for each control "
         "whose window painted n times since the last wait and \"backdrop <n> <clients> "
         "clients\" for each backdrop host",
         &Container::Wait},
        {"picture", 1, 2, kNeedsForm, "<file> [<name>]",
         "writes what the form shows (or the named control's part of it) to a PNG file; prints "
         "\"wrote <file> (form at <x> <y>)\", the form's client area on the screen",
         &Container::WritePicture},
        {"notices", 1, 1, kNeedsNothing, "on|view|off",
         "prints \"notice <name> <dispid>\" for each property change a control reports to its "
         "container; view also prints \"view <name> changed\" each time a control tells its view "
         "sink (IViewObject::SetAdvise) that its picture changed",
         &Container::SetNotices},
        {"view", 1, 3, kNeedsControl, "<file> [<width> <height>]",
         "draws the current control through its view object (IViewObject::Draw) into a PNG "
         "file: without a size into a picture of the control's size (its OnDraw), with one into "
         "a metafile of that size, played onto the picture (its OnDrawMetafile, which stretches "
         "the control's image); the picture starts as the form's back colour (white without a "
         "form); prints \"drew <name> into <file> (<w>x<h>[, through a metafile])\"",
         &Container::View},
        {"colourset", 0, kAnyWords, kNeedsControl, "",
         "prints the current control's colour set (IViewObject::GetColorSet): \"colourset "
         "<name>: <n> colours &HBBGGRR& ...\", or \"colourset <name>: none\"",
         &Container::ColourSet},
        {"verbs", 0, kAnyWords, kNeedsControl, "",
         "prints the verbs the current control offers (EnumVerbs): \"verb <n> <name>\"",
         &Container::Verbs},
        {"verb", 1, 1, kNeedsControl, "<number>",
         "does a verb of the current control (IOleObject::DoVerb) on the form (where it was "
         "placed, or at the form's corner): 0 Edit (in place with the focus), 1 Properties (the "
         "container's property frame, as \"frame open\" shows it, worked with the frame "
         "commands), or a standard verb (-1 show, -3 hide, -4 UI activate, -5 in-place "
         "activate, -7 properties); prints \"did verb <n>\"",
         &Container::Verb},
        {"sleep", 1, 1, kNeedsNothing, "<ms>", "lets the form live that long (for looking at it)",
         &Container::Sleep},
        {"echo", 0, kAnyWords, kNeedsNothing, "<text>", "prints the text", &Container::Echo},
        {"print", 1, 1, kNeedsControl, "<file>|printer:[<name>]",
         "prints the current control (needs --gui): sets its PrinterhDC to a printer's context, "
         "the PDF printer writing <file> or the CUPS printer <name> (none: the default printer), "
         "then ends the document and prints \"printed <file or name>\"",
         &Container::Print},
        {"frame", 0, kAnyWords, kNeedsNothing, "<what> ...",
         "works the current control's property frame (see the frame commands)", &Container::Frame},
    };
    return kCommands;
}

bool Container::Run(const std::string& line) {
    // A blank line, or one whose first word starts with '#', is a comment and succeeds.
    auto args = Words(line);
    if (args.empty() || args[0][0] == '#') return true;
    const Command* command = FindCommand(Commands(), args[0]);
    if (!command) return Fail("unknown command " + args[0]);
    // What a command needs is checked before its word count, so a command without a form fails
    // with "no form" even with wrong words.
    if ((command->needs & kNeedsControl) && !current_) return Fail("no control");
    if ((command->needs & kNeedsForm) && !form_) return Fail("no form");
    const Call call{*command, args, line};
    // The count leaves out the command name: "place 1 2 3 4" has 4 words.
    if (!command->Takes(args.size() - 1)) return Misused(call);
    return (this->*command->run)(call);
}

void WriteUsage(std::ostream& out) {
    // The usage text: the general commands, then the frame commands under the "frame " prefix,
    // then paragraphs on dialogs, values, events, failures and files.
    WriteParagraph(out,
                   "Commands (one a line in a script file, or one a command-line argument; a line "
                   "starting with '#' is a comment):");
    WriteCommandHelp(out, Container::Commands());
    WriteParagraph(out, "The property frame's commands:");
    WriteCommandHelp(out, FrameCommands::Commands(), "frame ");
    WriteParagraph(
        out,
        "While a frame command runs, the dialogs the pages open are answered the way the script "
        "says: a message box is printed (\"message <caption>: <text>\") and closed with OK; an "
        "open-file dialog takes the next answer queued with \"frame answer\" (a file, or cancel), "
        "and is cancelled when none is queued (\"open <title>: <file>|cancelled\").");
    WriteParagraph(
        out,
        "Values, read as the form run-time reads them: 12, -3 (16-bit when they fit, else "
        "32-bit), 12& (32-bit), &HFF, &HFFFF, &H80000018 (hexadecimal: 16-bit when the value fits "
        "in 16 bits, so &HFFFF is -1, else 32-bit), &HFF00& (a trailing \"&\": 32-bit, 65280), "
        "10.5, True, False, \"text\" (with the saved file's escapes \\\" \\\\ \\n \\r \\t \\xHH; "
        "printed the same way), empty, missing, nothing, picture:<file> (a bitmap from an image "
        "file, with the file's palette when it has a colour table), icon:<file>, metafile:<file>, "
        "emf:<file>, nopicture, bytes:<hex digits> (an array of bytes), byref:<value> (the value "
        "passed by reference).");
    WriteParagraph(out,
                   "Each event a control fires prints \"event <name>.<event>\" and its arguments, "
                   "at once (also while the form lives through \"sleep\").");
    WriteParagraph(
        out,
        "A failing command prints \"error <number>: <message>\" for an automation error of the "
        "control (for a property put followed by the value: \"(<member> = <value as written>, "
        "read as <value>)\"), or \"failed: <reason>\" otherwise (\"failed: usage: ...\" for "
        "words a command does not take); the script goes on, and the program's exit status is 1 "
        "when any command failed (2 for a bad command line).");
    WriteParagraph(out,
                   "The saved file is the control's text property bag (platform/ole/propbag.h) "
                   "between a line \"Begin <ProgID or {CLSID}> <name>\" and a line \"End\".");
    WriteParagraph(out,
                   "A file a command names is read only when it is a regular file (a folder, a "
                   "pipe or a device is refused, never waited on; the script alone may be a "
                   "pipe); a file a command writes "
                   "replaces the old one whole, and a printed document is refused where no "
                   "regular file or nothing stands.");
}

}  // namespace testcontainer
