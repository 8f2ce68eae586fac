/*
 * Keeps control properties in memory as an ordered list of named entries and converts them to and
 * from an indented text form. Bag implements IPropertyBag: Write stores a plain value only when
 * Literal can print it, and turns a picture into its saved data and any other object into a nested
 * Bag filled by that object's IPersistPropertyBag::Save. Read converts a stored value to the type
 * the caller asks for, or recreates the object. ToText prints entries in insertion order, and
 * ParseTextPropertyBag splits text into lines for ParseLines, which hands each line to ParseItem,
 * ParsePicture or ParseObject and recurses into child bags. Each Bag carries its nesting depth,
 * and both the write path and the parse path cap it at kMaxDepth.
 */
#include "platform/ole/propbag.h"

#include <QByteArray>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/object.h"
#include "platform/ole/oleauto.h"

namespace platform::ole {

namespace {

using platform::com::ComPtr;
using platform::com::Query;
using platform::com::SameName;
using platform::com::Variant;

// A name is one or more ASCII letters, underscores or digits, and the first character is not a
// digit: "_1a" passes, while "1a" and "a-b" fail. Write and the parser both refuse any other name,
// so every stored name can be printed and read back as the left side of a line.
bool ValidName(std::string_view n) {
    if (n.empty()) return false;
    for (size_t i = 0; i < n.size(); ++i) {
        char c = n[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                  (i > 0 && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

// Gives the value of one hexadecimal digit in either case, or -1, which UnquoteText treats as a
// malformed \x escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Works byte by byte, so UTF-8 sequences (bytes 0x80 and above) pass through unchanged and only
// ASCII controls are escaped. For example, the two bytes TAB and 0x01 come out as \t\x01 between
// the quotes.
std::string QuoteText(std::string_view s) {
    std::string out = "\"";
    // Has room for the four characters of \xHH and the terminator snprintf adds.
    char buf[8];
    for (unsigned char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Controls with no short escape, and DEL, take the two-digit upper-case hex form
                // that UnquoteText reads back.
                if (c < 0x20 || c == 0x7F) {
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Walks the bytes between the outer quotes. out is moved into *text only after the whole literal
// has checked out, so a failure leaves *text as it was.
bool UnquoteText(std::string_view s, std::string* text) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    std::string out;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        // A bare quote inside means the literal ended early, as in "a"b, so the text is refused
        // rather than cut short.
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // The escape letter must come before the closing quote. In "ab\" the backslash would
        // swallow the closing quote, so this check makes that text fail.
        if (i + 2 >= s.size()) return false;
        char e = s[++i];
        switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // After ++i, s[i] is the 'x'. The two digits at i+1 and i+2 must both lie before
                // the closing quote at size()-1, which is what i+3 < size() means.
                if (i + 3 >= s.size()) return false;
                int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                // Skips the two digits; the loop's ++i then steps past the second one.
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    *text = std::move(out);
    return true;
}

namespace {

// Returns the display text that VariantChangeType gives for a value, or an empty string when the
// conversion fails. VARIANT_NOVALUEPROP keeps an object from being converted through its Value
// property.
std::string Text(const VARIANT& v) {
    Variant s;
    if (FAILED(VariantChangeType(s.ptr(), &v, VARIANT_NOVALUEPROP, VT_BSTR))) return {};
    return platform::com::Utf8(s.get().bstrVal);
}

// A real in the shortest form that reads back as the same number; empty for infinities and NaN,
// which have no literal.
// A 32-bit real takes the shortest form that reads back as the same 32-bit real.
template <class Real>
std::string RealLiteral(Real d) {
    if (!std::isfinite(d)) return {};
    char buf[40];
    // to_chars with no format gives the shortest text that reads back as the same value, choosing
    // fixed or exponent notation. For example, 0.1 gives "0.1" and 1e20 gives "1e+20"; the 'e' in
    // the latter keeps ".0" from being added.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string out(buf, r.ptr);
    // A whole number keeps a point, so that it reads back as a real and not as a whole number.
    if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
    return out;
}

// Dates from the first day of the year 100 to the last second of the year 9999, as days from
// 1899-12-30: the dates the date literal can name.
constexpr double kFirstDate = -657434.0;
// This is the day count of the last day in the range plus the fraction of a day that 23:59:59
// covers (86399 of 86400 seconds).
constexpr double kLastDate = 2958465.0 + 86399.0 / 86400.0;

// A date as "#yyyy-mm-dd hh:mm:ss#" when that reads back as the same date, else as its number of
// days ("#1.5000001#"), which also reads back exactly; empty outside the dates a literal names.
std::string DateLiteral(DATE date) {
    // The test is written as a negated range check so that NaN, which fails both comparisons, is
    // refused as well.
    if (!(date >= kFirstDate && date <= kLastDate)) return {};
    // Formats the date through VariantChangeType, parses that text back and compares the two. The
    // text keeps whole seconds at most, so a date such as 1.5000001 days prints as noon, reads
    // back as 1.5 and takes the number form instead.
    std::string text = "#" + Text(Variant::Date(date).get()) + "#";
    Variant back;
    Variant inner = Variant::String(text.substr(1, text.size() - 2));
    if (SUCCEEDED(VariantChangeType(back.out(), &inner.get(), 0, VT_DATE)) &&
        back.get().date == date) {
        return text;
    }
    return "#" + RealLiteral(date) + "#";
}

// The literal of a stored value; empty when the type has none.
std::string Literal(const VARIANT& v) {
    // Every case here returns non-empty text except an unlisted type or a date or real with no
    // literal. Write and the parser store only values whose literal is non-empty, so ToText never
    // prints a bare "name = ".
    char buf[32];
    switch (v.vt) {
        case VT_EMPTY:
            return "Empty";
        case VT_NULL:
            return "Null";
        case VT_BOOL:
            return v.boolVal ? "True" : "False";
        case VT_UI4:
            // Written as eight hex digits between &H and &, the form that ParseLiteral reads back
            // as VT_UI4. For example, 0x00C0C0C0 gives &H00C0C0C0&.
            std::snprintf(buf, sizeof buf, "&H%08X&", static_cast<unsigned>(v.ulVal));
            return buf;
        case VT_BSTR:
            return QuoteText(platform::com::Utf8(v.bstrVal));
        case VT_DATE:
            return DateLiteral(v.date);
        case VT_R4:
            return RealLiteral(v.fltVal);
        case VT_R8:
            return RealLiteral(v.dblVal);
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_INT:
        case VT_UINT:
        case VT_I8:
        case VT_CY:
            // Integer and currency types take their text from VariantChangeType. ParseLiteral
            // reads that text back as I4, I8 or R8, and Read then converts it to whatever type the
            // reader asks for.
            return Text(v);
        default:
            return {};
    }
}

// Tries the forms in a fixed order: quoted text, the keywords True, False, Null and Empty in any
// case, #date#, &Hhex&, a whole number, then a real. The first form that matches decides the
// result.
bool ParseLiteral(std::string_view s, Variant& out) {
    if (s.empty()) return false;
    if (s.front() == '"') {
        std::string text;
        if (!UnquoteText(s, &text)) return false;
        out = Variant::String(text);
        return true;
    }
    if (SameName(s, "True") || SameName(s, "False")) {
        out = Variant::Bool(SameName(s, "True"));
        return true;
    }
    if (SameName(s, "Null")) {
        out = Variant::Null();
        return true;
    }
    if (SameName(s, "Empty")) {
        out = Variant();
        return true;
    }
    if (s.size() > 2 && s.front() == '#' && s.back() == '#') {
        Variant text = Variant::String(s.substr(1, s.size() - 2));
        // The text between the hashes is parsed by VariantChangeType, so it accepts whatever that
        // conversion accepts. The DateLiteral check that follows limits the result to dates that
        // can be printed again.
        if (FAILED(VariantChangeType(out.out(), &text.get(), 0, VT_DATE))) return false;
        // Only the dates a literal can name again (years 100 to 9999).
        return !DateLiteral(out.get().date).empty();
    }
    // An &H...& value holds at most 32 bits: "&HFF&" gives 255, and anything above 0xFFFFFFFF is
    // refused rather than truncated. The digits must fill the whole span, so "&H1G&" fails.
    if (s.size() > 3 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h') && s.back() == '&') {
        std::string_view digits = s.substr(2, s.size() - 3);
        unsigned long long n = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n, 16);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || n > 0xFFFFFFFFull) {
            return false;
        }
        out = Variant::UI4(static_cast<ULONG>(n));
        return true;
    }
    long long whole = 0;
    // from_chars accepts a leading minus but no plus sign or blanks, and it must consume every
    // byte. So "12" is a whole number, while "12.5" and "1e3" fall through to the real parse.
    auto r = std::from_chars(s.data(), s.data() + s.size(), whole);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
        // Values that fit in 32 bits become I4 and larger ones I8, so 3000000000 is stored as
        // VT_I8. A number beyond 64 bits makes from_chars report out of range and falls through to
        // the real parse.
        if (whole >= INT32_MIN && whole <= INT32_MAX) {
            out = Variant::I4(static_cast<LONG>(whole));
        } else {
            VARIANT* v = out.out();
            v->vt = VT_I8;
            v->llVal = whole;
        }
        return true;
    }
    double real = 0;
    auto rr = std::from_chars(s.data(), s.data() + s.size(), real);
    // from_chars accepts "inf" and "nan", and the isfinite test refuses them because RealLiteral
    // could not write them back. A value too large for a double, such as 1e999, fails with out of
    // range.
    if (rr.ec == std::errc() && rr.ptr == s.data() + s.size() && std::isfinite(real)) {
        out = Variant::R8(real);
        return true;
    }
    return false;
}

// How deep object properties may nest (BeginProperty within BeginProperty): deeper text is
// refused, and so is an object whose properties would be written deeper.
constexpr int kMaxDepth = 64;

// "BeginProperty <name> <{CLSID}>"; a value named BeginProperty ("BeginProperty = 1") is no
// block.
bool StartsBlock(std::string_view line) {
    // 14 is the length of "BeginProperty " including its space, so a line such as "BeginPropertyX"
    // never starts a block.
    if (line.substr(0, 14) != "BeginProperty ") return false;
    size_t at = line.find_first_not_of(" \t", 14);
    // The first non-blank after the keyword must not be '='. "BeginProperty = 1" is therefore an
    // ordinary value named BeginProperty, while "BeginProperty Font {...}" opens a block.
    return at != std::string_view::npos && line[at] != '=';
}

class Bag;

// Which fields matter depends on kind: value for Value, picture for Picture, and clsid with child
// for Object. Slot starts a replaced entry from scratch, so fields of an earlier kind do not
// linger.
struct Entry {
    enum Kind { Value, Picture, Object } kind = Value;
    std::string name;
    Variant value;
    PictureData picture;
    CLSID clsid = GUID_NULL;
    ComPtr<Bag> child;  // the object's own properties
};

// entries_ keeps the write order that Names and ToText follow. Names are compared with SameName,
// so lookups ignore case, while the first spelling of a name is the one kept.
class Bag final : public platform::com::Object<TextPropertyBag> {
public:
    // A bag of object properties nested `depth` levels down (0: the top).
    explicit Bag(int depth = 0) : depth_(depth) {}

    // Only IUnknown and IPropertyBag are answered here; the TextPropertyBag methods are reached
    // through the C++ pointer rather than through QueryInterface.
    void* GetInterface(REFIID riid) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyBag)
            return static_cast<IPropertyBag*>(this);
        return nullptr;
    }

    HRESULT Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* log) override;
    HRESULT Write(LPCOLESTR pszPropName, VARIANT* pVar) override;

    std::string ToText(int indent) const override;
    std::vector<std::string> Names() const override {
        std::vector<std::string> names;
        for (const auto& e : entries_) names.push_back(e.name);
        return names;
    }
    bool Has(std::string_view name) const override { return Find(name) != nullptr; }
    // Removes the first match. Slot and the parser's duplicate checks keep names unique, so there
    // is at most one match.
    bool Remove(std::string_view name) override {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (SameName(it->name, name)) {
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }

    // Reads the lines from lines[i] on (the lines of a BeginProperty block when nested); i ends
    // at the line that ends the block, or at the line that is wrong (its reason in *error).
    bool ParseLines(const std::vector<std::string>& lines, size_t& i, bool nested,
                    std::string* error);

private:
    // A linear search by SameName. Has, Read and the parser's duplicate checks all go through it.
    const Entry* Find(std::string_view name) const {
        for (const auto& e : entries_) {
            if (SameName(e.name, name)) return &e;
        }
        return nullptr;
    }
    // A replaced entry starts from a fresh Entry, so a picture's data or an object's child bag
    // does not survive a change of kind. The entry keeps its position and the first spelling of
    // its name. A new name is appended at the end.
    Entry& Slot(const std::string& name) {
        for (auto& e : entries_) {
            if (SameName(e.name, name)) {
                Entry fresh;
                fresh.name = e.name;
                e = std::move(fresh);
                return e;
            }
        }
        entries_.emplace_back();
        entries_.back().name = name;
        return entries_.back();
    }

    HRESULT WriteObject(const std::string& name, IUnknown* object);
    HRESULT ReadObject(const Entry& e, IErrorLog* log, ComPtr<IUnknown>& object) const;
    // The line kinds of ParseLines; each fails as ParseLines does.
    bool ParseObject(std::string_view rest, const std::vector<std::string>& lines, size_t& i,
                     std::string* error);
    bool ParsePicture(const std::string& name, std::string_view header,
                      const std::vector<std::string>& lines, size_t& i, std::string* error);
    bool ParseItem(std::string_view line, const std::vector<std::string>& lines, size_t& i,
                   std::string* error);

    // The order of this vector is the order of the printed text.
    std::vector<Entry> entries_;
    // 0 for the top bag; each child is one level deeper and is checked against kMaxDepth before it
    // is made.
    int depth_;
};

// A picture is kept as its data; another object as its class and its own properties.
HRESULT Bag::WriteObject(const std::string& name, IUnknown* object) {
    // A null object is stored as the Null value, so it prints as Null and reads back as Null.
    if (!object) {
        Slot(name).value = Variant::Null();
        return S_OK;
    }
    // Pictures are tried first because they are stored as data rather than through
    // IPersistPropertyBag.
    if (auto picture = Query<IPicture>(object, IID_IPicture)) {
        auto data = SavePictureData(picture.get());
        // When SavePictureData gives nothing back, nothing is stored, so an existing entry of that
        // name keeps its old value.
        if (!data) return E_FAIL;
        Entry& e = Slot(name);
        e.kind = Entry::Picture;
        e.picture = *data;
        return S_OK;
    }
    auto persist = Query<IPersistPropertyBag>(object, IID_IPersistPropertyBag);
    if (!persist) return E_INVALIDARG;
    // The depth is checked before the child is created, so a chain of objects that keep saving
    // nested objects stops with E_FAIL at 64 levels instead of recursing without end.
    if (depth_ + 1 > kMaxDepth) return E_FAIL;
    CLSID clsid;
    auto child = platform::com::MakeObject<Bag>(depth_ + 1);
    HRESULT hr = persist->GetClassID(&clsid);
    // Save is called with fClearDirty FALSE and fSaveAllProperties TRUE, so the child holds every
    // property. Slot is reached only after success, so a failed save leaves any old entry
    // untouched.
    if (SUCCEEDED(hr)) hr = persist->Save(child.get(), FALSE, TRUE);
    if (FAILED(hr)) return hr;
    Entry& e = Slot(name);
    e.kind = Entry::Object;
    e.clsid = clsid;
    e.child = std::move(child);
    return S_OK;
}

// VariantCopyInd follows a VT_BYREF value to its target, so a by-reference variant is stored as
// the plain value.
HRESULT Bag::Write(LPCOLESTR pszPropName, VARIANT* pVar) {
    if (!pszPropName || !pVar) return E_POINTER;
    std::string name = platform::com::Utf8FromWide(pszPropName);
    if (!ValidName(name)) return E_INVALIDARG;
    Variant value;
    HRESULT hr = VariantCopyInd(value.ptr(), pVar);
    if (FAILED(hr)) return hr;
    const VARIANT& v = value.get();
    // VT_DISPATCH shares its pointer field with VT_UNKNOWN, so both kinds reach WriteObject.
    if (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) return WriteObject(name, v.punkVal);
    // Only types that Literal can print are kept, so everything in the bag can be written as text.
    // Any other type, such as an array, gives E_INVALIDARG.
    if (Literal(v).empty()) return E_INVALIDARG;
    Slot(name).value = value;
    return S_OK;
}

// The object an entry keeps, made again: the picture from its data, another object by its class
// (the standard font by this layer) and loaded from its properties.
HRESULT Bag::ReadObject(const Entry& e, IErrorLog* log, ComPtr<IUnknown>& object) const {
    if (e.kind == Entry::Picture) {
        object = LoadPictureData(e.picture);
        return object ? S_OK : CTL_E_INVALIDPICTURE;
    }
    ComPtr<IPersistPropertyBag> persist;
    HRESULT hr;
    // OleCreateFontIndirect with a null description gives a default font, and Load then sets its
    // properties from the child bag. Other classes are created in process.
    if (e.clsid == CLSID_StdFont) {
        hr = OleCreateFontIndirect(nullptr, IID_IPersistPropertyBag, persist.outVoid());
    } else {
        hr = CoCreateInstance(e.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistPropertyBag,
                              persist.outVoid());
    }
    // The child bag's entries drive Load, and errors it reports go to the same log. object is set
    // only when creation and loading both succeed.
    if (SUCCEEDED(hr)) hr = persist->Load(e.child.get(), log);
    if (SUCCEEDED(hr)) object = std::move(persist);
    return hr;
}

// The caller's pVar->vt chooses the result type, and VT_EMPTY means the stored type. For example,
// a stored I4 of 9 read as VT_I2 comes back as a 16-bit 9, and read as VT_EMPTY it stays VT_I4.
HRESULT Bag::Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* log) {
    if (!pszPropName || !pVar) return E_POINTER;
    std::string name = platform::com::Utf8FromWide(pszPropName);
    const Entry* e = Find(name);
    // A name that is not present gives E_INVALIDARG.
    if (!e) return E_INVALIDARG;
    VARTYPE want = pVar->vt;
    Variant result;
    HRESULT hr = S_OK;
    if (e->kind == Entry::Value) {
        hr = VariantChangeType(result.ptr(), &e->value.get(), 0,
                               want == VT_EMPTY ? e->value.vt() : want);
    } else {
        ComPtr<IUnknown> object;
        hr = ReadObject(*e, log, object);
        if (object) {
            Variant holder = Variant::Unknown(object.get());
            // Objects default to VT_DISPATCH. When the object has no IDispatch and the caller
            // asked for no particular type, the IUnknown holder is returned instead.
            VARTYPE as = want == VT_EMPTY ? static_cast<VARTYPE>(VT_DISPATCH) : want;
            hr = VariantChangeType(result.ptr(), &holder.get(), VARIANT_NOVALUEPROP, as);
            if (FAILED(hr) && want == VT_EMPTY) {
                result = holder;
                hr = S_OK;
            }
        }
    }
    // Every failure, including a failed conversion, goes to the log under the property's name,
    // with only scode filled in.
    if (FAILED(hr)) {
        if (log) {
            EXCEPINFO info{};
            info.scode = hr;
            log->AddError(pszPropName, &info);
        }
        return hr;
    }
    *pVar = result.detach();
    return S_OK;
}

// Nested bags print four blanks deeper. A picture's base64 data is cut into lines four blanks
// deeper than its name, and a picture of type none prints no size.
std::string Bag::ToText(int indent) const {
    std::string pad(static_cast<size_t>(indent), ' ');
    std::string out;
    for (const auto& e : entries_) {
        switch (e.kind) {
            case Entry::Value:
                out += pad + e.name + " = " + Literal(e.value.get()) + "\n";
                break;
            case Entry::Picture: {
                out += pad + e.name + " = BeginPicture " + e.picture.type;
                if (e.picture.type != "none") {
                    out += " " + std::to_string(e.picture.width) + "x" +
                           std::to_string(e.picture.height);
                }
                out += "\n";
                QByteArray encoded = QByteArray(e.picture.bytes.data(),
                                                static_cast<qsizetype>(e.picture.bytes.size()))
                                         .toBase64();
                // Lines are 76 characters long. ParsePicture trims and joins the lines, so their
                // width does not matter when reading.
                for (qsizetype at = 0; at < encoded.size(); at += 76) {
                    out += pad + "    " + encoded.mid(at, 76).toStdString() + "\n";
                }
                out += pad + "EndPicture\n";
                break;
            }
            case Entry::Object:
                out += pad + "BeginProperty " + e.name + " " +
                       platform::com::GuidToString(e.clsid) + "\n";
                out += e.child->ToText(indent + 4);
                out += pad + "EndProperty\n";
                break;
        }
    }
    return out;
}

// Strips blanks and tabs from both ends and a CR from the end, so CRLF text parses the same as LF
// text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// FALSE, with the reason for lines[i] in *error ("line 3: ...").
bool Fail(std::string* error, size_t i, const std::string& why) {
    // i is a zero-based index, shown as a one-based line number.
    if (error) *error = "line " + std::to_string(i + 1) + ": " + why;
    return false;
}

// "BeginProperty <name> <{CLSID}>" and the block up to its EndProperty.
bool Bag::ParseObject(std::string_view rest, const std::vector<std::string>& lines, size_t& i,
                      std::string* error) {
    // rest is what follows "BeginProperty ". The name ends at the first space, and the trimmed
    // remainder must be a GUID that ParseGuid accepts.
    rest = Trim(rest);
    auto space = rest.find(' ');
    if (space == std::string_view::npos) {
        return Fail(error, i, "BeginProperty needs a name and a class");
    }
    std::string name(rest.substr(0, space));
    auto clsid = platform::com::ParseGuid(Trim(rest.substr(space + 1)));
    if (!ValidName(name) || !clsid) return Fail(error, i, "bad BeginProperty line");
    // A duplicate name is refused here, unlike Write, which replaces it.
    if (Find(name)) return Fail(error, i, "duplicate name " + name);
    if (depth_ + 1 > kMaxDepth) {
        return Fail(error, i,
                    "properties nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    // The child is parsed completely before the entry is added, so a failure inside the block
    // leaves this bag without it. In that case i names the failing line inside the block.
    auto child = platform::com::MakeObject<Bag>(depth_ + 1);
    // Steps past the BeginProperty line. The child's ParseLines returns with i on EndProperty, and
    // the caller's loop then steps past it.
    ++i;
    if (!child->ParseLines(lines, i, true, error)) return false;
    Entry& e = Slot(name);
    e.kind = Entry::Object;
    e.clsid = *clsid;
    e.child = std::move(child);
    return true;
}

// "BeginPicture <type> [<width>x<height>]" after the name, the base64 lines and EndPicture. A
// failure names the BeginPicture line.
bool Bag::ParsePicture(const std::string& name, std::string_view header,
                       const std::vector<std::string>& lines, size_t& i, std::string* error) {
    // The header is split at whitespace into the type and an optional size; any words after the
    // size are ignored.
    std::istringstream words{std::string(header)};
    PictureData data;
    std::string size;
    words >> data.type >> size;
    if (data.type != "none" && data.type != "bitmap" && data.type != "icon" &&
        data.type != "metafile" && data.type != "emf") {
        return Fail(error, i, "unknown picture type '" + data.type + "'");
    }
    // A size, when present, must give two integers as in "32x16". Without one, width and height
    // stay as PictureData starts them.
    if (!size.empty() && std::sscanf(size.c_str(), "%dx%d", &data.width, &data.height) != 2) {
        return Fail(error, i, "bad picture size");
    }
    size_t start = i;
    QByteArray encoded;
    // Lines up to EndPicture are trimmed and joined, and a blank line adds nothing.
    for (++i; i < lines.size() && Trim(lines[i]) != "EndPicture"; ++i) {
        std::string_view chunk = Trim(lines[i]);
        encoded.append(chunk.data(), static_cast<qsizetype>(chunk.size()));
    }
    if (i >= lines.size()) {
        // On failure i goes back to the BeginPicture line, so the error message points at the
        // header rather than at the end of the text.
        i = start;
        return Fail(error, i, "BeginPicture without EndPicture");
    }
    // AbortOnBase64DecodingErrors makes any character outside the base64 alphabet fail the whole
    // picture instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        i = start;
        return Fail(error, i, "bad picture data");
    }
    data.bytes.assign(decoded.decoded.constData(), static_cast<size_t>(decoded.decoded.size()));
    Entry& e = Slot(name);
    e.kind = Entry::Picture;
    e.picture = std::move(data);
    return true;
}

// "<name> = <value>", or a picture.
bool Bag::ParseItem(std::string_view line, const std::vector<std::string>& lines, size_t& i,
                    std::string* error) {
    auto eq = line.find('=');
    if (eq == std::string_view::npos) return Fail(error, i, "expected <name> = <value>");
    std::string name(Trim(line.substr(0, eq)));
    std::string_view value = Trim(line.substr(eq + 1));
    if (!ValidName(name)) return Fail(error, i, "bad name '" + name + "'");
    if (Find(name)) return Fail(error, i, "duplicate name " + name);
    // 13 is the length of "BeginPicture " including its space. ParsePicture consumes the data
    // lines and leaves i on EndPicture.
    if (value.substr(0, 13) == "BeginPicture ") {
        return ParsePicture(name, value.substr(13), lines, i, error);
    }
    Variant v;
    if (!ParseLiteral(value, v)) return Fail(error, i, "bad value '" + std::string(value) + "'");
    Slot(name).value = v;
    return true;
}

// After trimming, blank lines and lines starting with '#' are skipped. In a nested call,
// EndProperty ends the block successfully with i on that line; at the top it is an error. Running
// out of lines is success only at the top.
bool Bag::ParseLines(const std::vector<std::string>& lines, size_t& i, bool nested,
                     std::string* error) {
    for (; i < lines.size(); ++i) {
        std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == '#') continue;
        if (line == "EndProperty") {
            // The error is recorded only when EndProperty is not expected, that is, at the top
            // level.
            return nested || Fail(error, i, "EndProperty without BeginProperty");
        }
        bool ok = StartsBlock(line) ? ParseObject(line.substr(14), lines, i, error)
                                    : ParseItem(line, lines, i, error);
        if (!ok) return false;
    }
    return !nested || Fail(error, i, "BeginProperty without EndProperty");
}

}  // namespace

// Returns an empty bag at depth 0.
ComPtr<TextPropertyBag> CreateTextPropertyBag() {
    return platform::com::MakeObject<Bag>();
}

// Splits at LF only; Trim later removes any CR. A last line without LF is kept, a text ending in
// LF adds no empty line, and an empty text gives an empty bag.
ComPtr<TextPropertyBag> ParseTextPropertyBag(std::string_view text, std::string* error) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    auto bag = platform::com::MakeObject<Bag>();
    size_t i = 0;
    if (!bag->ParseLines(lines, i, false, error)) return nullptr;
    return bag;
}

}  // namespace platform::ole
