// CShapectlCtrl: the dispatch interface, the common set path and the properties with rules of
// their own.
#include <cstring>
#include <string>
#include <variant>

#include "platform/com/bstr.h"
#include "platform/ole/dialog.h"
#include "quixcore/quixcore.h"
#include "shapectl/ShapectlCtl.h"

using platform::com::ComPtr;
using platform::com::Query;
using platform::com::Variant;
using platform::ole::DispEntry;

namespace {

using C = CShapectlCtrl;
using P = ShapeProperties;

// The message of a range error, from the range's bounds.
std::string RangeMessage(LONG low, LONG high) {
    // Builds the text from the inclusive bounds. For example, RangeMessage(-10, 10) gives "Only
    // values between -10 and 10 are allowed.", the message a ShadowDropX set of 11 raises.
    return "Only values between " + std::to_string(low) + " and " + std::to_string(high) +
           " are allowed.";
}

// How a set function redraws after the store: always, at design time with Preview TRUE, at
// design time, or not at all.
enum class Redraw { None, Always, Preview, Design };
// The check of a set function before the store: an enumeration's range (error 380 with
// kInvalidPropertyValue), a range with its own code and the message of its bounds (16-bit or
// 32-bit), the colour check, the run-time set error (a property set at design time only), or none.
enum class Check { None, Enum, Range, LongRange, Color, DesignOnly };

using SharedFlag = platform::base::SharedWord<BOOL>;

// The property's member in ShapeProperties. The member's type and the row's dispatch type (VT_I2,
// VT_I4 or VT_BOOL) give the conversion; LONG and BOOL members share one type, and the flags the
// effect worker reads are shared words.
using Member = std::variant<SHORT P::*, LONG P::*, OLE_COLOR P::*, SharedFlag P::*>;

// A member's value, and its store.
template <class T>
T Get(const T& member) {
    // Plain SHORT, LONG and OLE_COLOR members are read as they are; Read then widens the result to
    // LONG.
    return member;
}
BOOL Get(const SharedFlag& member) {
    // Shared words are read through Load, so the property get sees the value the effect worker
    // also reads.
    return member.Load();
}
template <class T>
void Put(T& member, LONG value) {
    // The LONG from Write is narrowed to the member's type. A SHORT member keeps the low 16 bits,
    // and an OLE_COLOR member keeps the bit pattern, so -2147483643 is stored as 0x80000005.
    member = static_cast<T>(value);
}
void Put(SharedFlag& member, LONG value) {
    // Stores through the shared word, so the effect worker reads the new flag through the same
    // word.
    member.Store(static_cast<BOOL>(value));
}

// One property of _DShapectl: its DISPID, name and dispatch type, and either its member with the
// rules of its set (check, notice to the container at design time, change notice, redraw), or
// the get and set bindings of its functions.
struct Row {
    // The DISPID is the key FindValueRow searches for, and it is the DISPID given to
    // NotifyPropChange after a store.
    DISPID id;
    const char* name;
    // Gives both the dispatch type in the map and the VARIANT field that Read fills and Write
    // reads.
    VARTYPE vt;
    // Left empty for rows made by Own; those rows are never passed to Read or Write, because
    // FindValueRow skips them.
    Member member{};
    Check check = Check::None;
    // Inclusive bounds, used only by the Enum, Range and LongRange checks; for the 16-bit checks
    // they are narrowed to SHORT before comparing.
    LONG low = 0, high = 0;
    // ORed with kStatusBase when a range check fails; Enum rows always carry 380.
    USHORT code = 0;
    // True for every row built by Value and false for member properties, whose notices report the
    // change themselves where they do so.
    bool notify = false;
    // Called after the store and the design-time notice, so it already sees the new value in
    // m_props.
    void (C::*notice)() = nullptr;
    Redraw redraw = Redraw::None;
    // When set, the map binds these functions directly, and the common get and set path never sees
    // the row.
    decltype(DispEntry::get) get = nullptr;
    decltype(DispEntry::put) put = nullptr;
};

// The member properties (DISPID 1 to 9): stored by the class library as given, then their
// change notice.
Row MemberProperty(DISPID id, const char* name, VARTYPE vt, Member m, void (C::*notice)()) {
    // Aggregate initialisation leaves check None, notify false and redraw None. The common set
    // path therefore only stores the value and calls the notice; with a null notice, as for
    // Update, the value is just stored.
    Row r{id, name, vt, m};
    r.notice = notice;
    return r;
}

// The value properties of the common set path: check, store, notify at design time, redraw.
Row Value(DISPID id, const char* name, VARTYPE vt, Member m, Check check, LONG low, LONG high,
          USHORT code, Redraw redraw) {
    // The trailing true is notify, so every value property reports its change to the container at
    // design time.
    Row r{id, name, vt, m, check, low, high, code, true};
    r.redraw = redraw;
    return r;
}
Row Enum(DISPID id, const char* name, SHORT P::*m, LONG low, LONG high, Redraw r) {
    // An enumeration's error code is always 380, and its message is kInvalidPropertyValue, not the
    // range text.
    return Value(id, name, VT_I2, m, Check::Enum, low, high, 380, r);
}
Row Range(DISPID id, const char* name, SHORT P::*m, LONG low, LONG high, USHORT code, Redraw r) {
    return Value(id, name, VT_I2, m, Check::Range, low, high, code, r);
}
Row LongRange(DISPID id, const char* name, LONG P::*m, LONG low, LONG high, USHORT code, Redraw r) {
    return Value(id, name, VT_I4, m, Check::LongRange, low, high, code, r);
}
Row Colour(DISPID id, const char* name, OLE_COLOR P::*m, Redraw r) {
    // The colour check rejects values above 0x80000018 before the store.
    return Value(id, name, VT_I4, m, Check::Color, 0, 0, 0, r);
}
Row AnyColour(DISPID id, const char* name, OLE_COLOR P::*m, Redraw r) {
    // Used where any 32-bit colour value is accepted and stored unchecked.
    return Value(id, name, VT_I4, m, Check::None, 0, 0, 0, r);
}
// Flags carry no check; a VT_BOOL row stores whatever boolVal holds, so VARIANT_TRUE is stored as
// -1.
Row Flag(DISPID id, const char* name, BOOL P::*m, Redraw r) {
    return Value(id, name, VT_BOOL, m, Check::None, 0, 0, 0, r);
}
// The overload for flags the effect worker reads; the member is a shared word, and Get and Put go
// through Load and Store.
Row Flag(DISPID id, const char* name, SharedFlag P::*m, Redraw r) {
    return Value(id, name, VT_BOOL, m, Check::None, 0, 0, 0, r);
}
Row AnyShort(DISPID id, const char* name, SHORT P::*m, Redraw r) {
    return Value(id, name, VT_I2, m, Check::None, 0, 0, 0, r);
}

// A value property whose set also tells the control, after the change notice.
Row Noticed(Row r, void (C::*notice)()) {
    // Used for EffectPriority, whose range check, notify and redraw come from the wrapped Enum
    // row, with the control notice added last.
    r.notice = notice;
    return r;
}

// A property with a get function and a set function of its own.
template <auto Get, auto Set>
Row Own(DISPID id, const char* name, VARTYPE vt) {
    // Only the get and put bindings of the built entry are kept; GetDispatchMap makes a new entry
    // from the row's name, id and type.
    DispEntry e = platform::ole::DispProperty<Get, Set>(name, id, vt);
    Row r{id, name, vt};
    r.get = e.get;
    r.put = e.put;
    return r;
}
// The read-only properties: a set at run time raises, at design time the value is dropped.
template <auto Get, class T>
Row ReadOnly(DISPID id, const char* name, VARTYPE vt) {
    // The get is the given function; the set is SetNotSupportedAtRunTime for the property's type
    // T.
    return Own<Get, &C::SetNotSupportedAtRunTime<T>>(id, name, vt);
}

// Short names for the redraw rules, used in the last column of the table below.
constexpr Redraw R = Redraw::Always;
constexpr Redraw PR = Redraw::Preview;
constexpr Redraw DR = Redraw::Design;
constexpr Redraw NR = Redraw::None;

// The properties of _DShapectl, DISPID 1 to 151.
const Row kProperties[] = {
    MemberProperty(1, "Update", VT_BOOL, &P::Update, nullptr),
    MemberProperty(2, "MousePointer", VT_I2, &P::MousePointer, &C::OnMousePointerChanged),
    MemberProperty(3, "ManagePalette", VT_BOOL, &P::ManagePalette, &C::OnManagePaletteChanged),
    MemberProperty(4, "EffectCue", VT_BOOL, &P::EffectCue, &C::OnEffectCueChanged),
    MemberProperty(5, "EffectIncrement", VT_BOOL, &P::EffectIncrement,
                   &C::OnEffectIncrementChanged),
    MemberProperty(6, "PaintNotify", VT_BOOL, &P::PaintNotify, &C::OnPaintNotifyChanged),
    MemberProperty(7, "Persistence", VT_BOOL, &P::Persistence, &C::OnPersistenceChanged),
    MemberProperty(8, "OLEDropAllowed", VT_BOOL, &P::OLEDropAllowed, &C::OnOLEDropAllowedChanged),
    MemberProperty(9, "ZLevel", VT_I4, &P::ZLevel, &C::OnZLevelChanged),
    Colour(10, "BackColor", &P::BackColor, R),
    AnyColour(11, "FillColor", &P::FillColor, R),
    Enum(12, "BackStyle", &P::BackStyle, 0, 5, R),
    Enum(13, "ShadowStyle", &P::ShadowStyle, 0, 1, R),
    Range(14, "BOuterWidth", &P::BOuterWidth, 1, 30, 20030, R),
    Colour(15, "BOuterColor2", &P::BOuterColor2, R),
    Enum(16, "BOuterStyle", &P::BOuterStyle, 0, 6, R),
    Colour(17, "BOuterColor1", &P::BOuterColor1, R),
    Enum(18, "MEffect", &P::MEffect, 0, 113, PR),
    Range(19, "MDelay", &P::MDelay, 0, 255, 20020, PR),
    Range(20, "MGrain", &P::MGrain, 1, 256, 20020, PR),
    Flag(21, "Multitask", &P::Multitask, NR),
    Enum(22, "DMode", &P::DMode, 0, 3, PR),
    Enum(23, "DEffect1", &P::DEffect1, 0, 113, PR),
    Enum(24, "DEffect2", &P::DEffect2, 0, 113, PR),
    Enum(25, "DEffect3", &P::DEffect3, 0, 113, PR),
    AnyColour(26, "ShadowColor", &P::ShadowColor, R),
    Range(27, "ShadowDropX", &P::ShadowDropX, -10, 10, 20130, R),
    Range(28, "ShadowDropY", &P::ShadowDropY, -10, 10, 20130, R),
    Range(29, "BorderWidth", &P::BorderWidth, 0, 255, 20050, R),
    Colour(30, "BorderColor", &P::BorderColor, R),
    Enum(31, "BInnerStyle", &P::BInnerStyle, 0, 6, R),
    Range(32, "BInnerWidth", &P::BInnerWidth, 1, 30, 20030, R),
    Colour(33, "BInnerColor1", &P::BInnerColor1, R),
    Colour(34, "BInnerColor2", &P::BInnerColor2, R),
    Enum(35, "FillStyle", &P::FillStyle, 0, 7, R),
    Enum(36, "Shape", &P::Shape, 0, 17, R),
    Enum(37, "BorderStyle", &P::BorderStyle, 0, 5, R),
    Flag(38, "Notify", &P::Notify, NR),
    Flag(39, "Wand", &P::Wand, PR),
    Colour(40, "WandColor", &P::WandColor, PR),
    Range(41, "WandWidth", &P::WandWidth, 1, 256, 20010, PR),
    LongRange(42, "NotifyDelay", &P::NotifyDelay, 0, 65535, 20060, R),
    Enum(43, "CancelMode", &P::CancelMode, 0, 9, R),
    Flag(44, "QuixEnabled", &P::QuixEnabled, NR),
    Flag(45, "Overlay", &P::Overlay, NR),
    ReadOnly<&C::GetQuixCanceled, BOOL>(46, "QuixCanceled", VT_BOOL),
    Enum(47, "GStyle", &P::GStyle, 0, 19, R),
    Colour(48, "GColor2", &P::GColor2, R),
    Colour(49, "GColor1", &P::GColor1, R),
    Range(50, "GSteps", &P::GSteps, 2, 256, 20090, R),
    Own<&C::GetCapture, &C::SetCapture>(51, "Capture", VT_I2),
    ReadOnly<&C::GetQuixError, SHORT>(52, "QuixError", VT_I2),
    Own<&C::GetPicture, &C::SetPicture>(53, "Picture", VT_DISPATCH),
    Enum(54, "PictureAlign", &P::PictureAlign, 0, 8, R),
    Flag(55, "Transparent", &P::Transparent, NR),
    Colour(56, "TransparentColor", &P::TransparentColor, NR),
    ReadOnly<&C::GetOnShape, BOOL>(57, "OnShape", VT_BOOL),
    Own<&C::GetWriteOnly, &C::SetPrinterhDC>(58, "PrinterhDC", VT_I4),
    Own<&C::GetPrinterHeight, &C::SetPrinterHeight>(59, "PrinterHeight", VT_I4),
    Own<&C::GetPrinterLeft, &C::SetPrinterLeft>(60, "PrinterLeft", VT_I4),
    Own<&C::GetPrinterTop, &C::SetPrinterTop>(61, "PrinterTop", VT_I4),
    Own<&C::GetPrinterWidth, &C::SetPrinterWidth>(62, "PrinterWidth", VT_I4),
    Own<&C::GetFontName, &C::SetFontName>(63, "FontName", VT_BSTR),
    Own<&C::GetFontSize, &C::SetFontSize>(64, "FontSize", VT_R4),
    Own<&C::GetFontBold, &C::SetFontBold>(65, "FontBold", VT_BOOL),
    Own<&C::GetFontItalic, &C::SetFontItalic>(66, "FontItalic", VT_BOOL),
    Own<&C::GetFontStrikethru, &C::SetFontStrikethru>(67, "FontStrikethru", VT_BOOL),
    Own<&C::GetFontUnderline, &C::SetFontUnderline>(68, "FontUnderline", VT_BOOL),
    Flag(69, "TEnabled", &P::TEnabled, PR),
    Enum(70, "TEffect", &P::TEffect, 0, 113, PR),
    Range(71, "TDelay", &P::TDelay, 0, 255, 20020, PR),
    Range(72, "TGrain", &P::TGrain, 1, 256, 20020, PR),
    Colour(73, "TForeColor", &P::TForeColor, PR),
    Colour(74, "TBackColor", &P::TBackColor, PR),
    Enum(75, "TStyle", &P::TStyle, 0, 7, PR),
    Flag(76, "TOnly", &P::TOnly, PR),
    Enum(77, "Alignment", &P::Alignment, 0, 8, R),
    Enum(78, "Font3D", &P::Font3D, 0, 8, R),
    Range(79, "FontBlockSize", &P::FontBlockSize, -10, 10, 20130, R),
    Range(80, "FontDropX", &P::FontDropX, -10, 10, 20130, R),
    Range(81, "FontDropY", &P::FontDropY, -10, 10, 20130, R),
    Colour(82, "FontOutlineColor", &P::FontOutlineColor, R),
    Colour(83, "FontShadowColor", &P::FontShadowColor, R),
    Flag(84, "WordWrap", &P::WordWrap, R),
    Range(85, "TextX", &P::TextX, -10000, 10000, 380, R),
    Range(86, "TextY", &P::TextY, -10000, 10000, 380, R),
    Colour(87, "ForeColor", &P::ForeColor, R),
    Enum(88, "BackFill", &P::BackFill, 0, 2, DR),
    Flag(89, "PictureVisible", &P::PictureVisible, R),
    Enum(90, "ForeStyle", &P::ForeStyle, 0, 4, R),
    Range(91, "PictureX", &P::PictureX, -10000, 10000, 380, R),
    Range(92, "PictureY", &P::PictureY, -10000, 10000, 380, R),
    Own<&C::GetWriteOnly, &C::SetHDisable>(93, "HDisable", VT_I2),
    Own<&C::GetWriteOnly, &C::SetHEnable>(94, "HEnable", VT_I2),
    Own<&C::GetHFileName, &C::SetHFileName>(95, "HFileName", VT_BSTR),
    ReadOnly<&C::GetHID, SHORT>(96, "HID", VT_I2),
    ReadOnly<&C::GetHName, LPCOLESTR>(97, "HName", VT_BSTR),
    ReadOnly<&C::GetHPriority, SHORT>(98, "HPriority", VT_I2),
    ReadOnly<&C::GetHTotal, SHORT>(99, "HTotal", VT_I2),
    Enum(100, "HShape", &P::HShape, 0, 100, R),
    Value(101, "Preview", VT_BOOL, &P::Preview, Check::DesignOnly, 0, 0, 0, NR),
    Flag(102, "PrinterBanding", &P::PrinterBanding, NR),
    Enum(103, "DesignStyle", &P::DesignStyle, 0, 1, R),
    Colour(104, "Font3DColor1", &P::Font3DColor1, R),
    Colour(105, "Font3DColor2", &P::Font3DColor2, R),
    Own<&C::GetMouseIcon, &C::SetMouseIcon>(106, "MouseIcon", VT_DISPATCH),
    ReadOnly<&C::GethBmp, LONG>(107, "hBmp", VT_I4),
    ReadOnly<&C::GethPal, LONG>(108, "hPal", VT_I4),
    AnyColour(109, "SurroundColor", &P::SurroundColor, R),
    Flag(110, "AutoRedraw", &P::AutoRedraw, NR),
    Colour(111, "DrawFillColor", &P::DrawFillColor, NR),
    Enum(112, "DrawFillStyle", &P::DrawFillStyle, 0, 7, NR),
    Enum(113, "DrawMode", &P::DrawMode, 1, 16, NR),
    Enum(114, "DrawStyle", &P::DrawStyle, 0, 5, NR),
    Enum(115, "DrawWidth", &P::DrawWidth, 1, 32767, NR),
    ReadOnly<&C::GetEffectInProgress, BOOL>(116, "EffectInProgress", VT_BOOL),
    Flag(117, "EffectMask", &P::EffectMask, NR),
    ReadOnly<&C::GetEffectStatus, SHORT>(118, "EffectStatus", VT_I2),
    AnyShort(119, "EffectX", &P::EffectX, NR),
    AnyShort(120, "EffectY", &P::EffectY, NR),
    Colour(121, "FGColor1", &P::FGColor1, R),
    Colour(122, "FGColor2", &P::FGColor2, R),
    Range(123, "FGSteps", &P::FGSteps, 2, 256, 20090, R),
    Enum(124, "FGStyle", &P::FGStyle, 0, 19, R),
    Own<&C::GetQuixPicture, &C::SetQuixPicture>(125, "QuixPicture", VT_UNKNOWN),
    Own<&C::GetWriteOnly, &C::SethDIB>(126, "hDIB", VT_I4),
    Own<&C::GetMask, &C::SetMask>(127, "Mask", VT_DISPATCH),
    ReadOnly<&C::GetMaskH, SHORT>(128, "MaskH", VT_I2),
    ReadOnly<&C::GetMaskW, SHORT>(129, "MaskW", VT_I2),
    Flag(130, "MultiEffect", &P::MultiEffect, NR),
    ReadOnly<&C::GetTextH, SHORT>(131, "TextH", VT_I2),
    ReadOnly<&C::GetTextW, SHORT>(132, "TextW", VT_I2),
    Range(133, "UpdateArea", &P::UpdateArea, 0, 1, 380, NR),
    Range(134, "UpdateX", &P::UpdateX, 0, 32767, 380, NR),
    Range(135, "UpdateY", &P::UpdateY, 0, 32767, 380, NR),
    Range(136, "UpdateW", &P::UpdateW, 0, 32767, 380, NR),
    Range(137, "UpdateH", &P::UpdateH, 0, 32767, 380, NR),
    Own<&C::GetFrame, &C::SetFrame>(138, "Frame", VT_I2),
    Own<&C::GetFrameN<1>, &C::SetFrameN<1>>(139, "Frame1", VT_DISPATCH),
    Own<&C::GetFrameN<2>, &C::SetFrameN<2>>(140, "Frame2", VT_DISPATCH),
    Own<&C::GetFrameN<3>, &C::SetFrameN<3>>(141, "Frame3", VT_DISPATCH),
    Own<&C::GetFrameN<4>, &C::SetFrameN<4>>(142, "Frame4", VT_DISPATCH),
    Own<&C::GetFrameN<5>, &C::SetFrameN<5>>(143, "Frame5", VT_DISPATCH),
    Own<&C::GetFrameN<6>, &C::SetFrameN<6>>(144, "Frame6", VT_DISPATCH),
    Own<&C::GetMaxFrames, &C::SetMaxFrames>(145, "MaxFrames", VT_I2),
    Noticed(Enum(146, "EffectPriority", &P::EffectPriority, 0, 2, NR), &C::OnEffectPriorityChanged),
    Flag(147, "FontScale", &P::FontScale, R),
    AnyShort(148, "FontHeight", &P::FontHeight, R),
    AnyShort(149, "FontWidth", &P::FontWidth, R),
    Own<&C::GetEffectAborted, &C::SetEffectAborted>(151, "EffectAborted", VT_BOOL),
};

// The value or member property of the DISPID, or null.
const Row* FindValueRow(DISPID id) {
    // Linear search over the table in DISPID order. A DISPID with no row, such as 150, or one
    // above 151 gives null.
    for (const auto& r : kProperties) {
        // Rows with their own get function are not value rows, so the common path treats their
        // DISPID as unknown.
        if (r.id == id) return r.get ? nullptr : &r;
    }
    return nullptr;
}

// The member as a variant of the row's dispatch type.
VARIANT Read(const ShapeProperties& p, const Row& row) {
    // Every member type is widened to LONG first. The row's vt, not the member's type, then picks
    // the VARIANT field.
    LONG value = std::visit([&](auto m) { return static_cast<LONG>(Get(p.*m)); }, row.member);
    VARIANT v;
    VariantInit(&v);
    v.vt = row.vt;
    if (row.vt == VT_I2) {
        // The value is narrowed back to 16 bits for VT_I2, which is lossless because the member
        // was a SHORT.
        v.iVal = static_cast<SHORT>(value);
    } else if (row.vt == VT_BOOL) {
        // Any non-zero member, including a stored -1, reads back as VARIANT_TRUE.
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        // VT_I4 rows, LONG or OLE_COLOR, keep all 32 bits in lVal.
        v.lVal = value;
    }
    return v;
}

// Stores a value converted to the row's dispatch type (VT_BOOL values as given: any non-zero
// value counts as TRUE).
void Write(ShapeProperties& p, const Row& row, const VARIANT& v) {
    // The union field is chosen by the row's type, not by v.vt, so the VARIANT must already hold
    // the row's type. A VT_I2 value, for example, is sign-extended from iVal.
    LONG value = row.vt == VT_I2 ? v.iVal : row.vt == VT_BOOL ? v.boolVal : v.lVal;
    // Dispatches on the member's type so that each member gets the matching Put overload.
    std::visit([&](auto m) { Put(p.*m, value); }, row.member);
}

// The methods of _DShapectl, DISPID 152 to 199.
std::vector<DispEntry> Methods() {
    using platform::ole::DispMethod;
    // V marks the parameters passed as VARIANTs, after each method's typed leading arguments.
    const VARTYPE V = VT_VARIANT;
    return {
        DispMethod<&C::Paint>("Paint", 152, VT_EMPTY, {}),
        DispMethod<&C::UpdatePalette>("UpdatePalette", 153, VT_EMPTY, {VT_BOOL}),
        DispMethod<&C::PauseEffect>("PauseEffect", 154, VT_EMPTY, {}),
        DispMethod<&C::ResumeEffect>("ResumeEffect", 155, VT_EMPTY, {}),
        DispMethod<&C::AbortEffect>("AbortEffect", 156, VT_EMPTY, {}),
        DispMethod<&C::HResource>("HResource", 157, VT_EMPTY, {VT_VARIANT}),
        DispMethod<&C::Compose>("Compose", 158, VT_EMPTY, {}),
        DispMethod<&C::DeleteCompose>("DeleteCompose", 159, VT_EMPTY, {}),
        DispMethod<&C::ExportCompose>("ExportCompose", 160, VT_EMPTY, {}),
        DispMethod<&C::Lock>("Lock", 161, VT_EMPTY, {}),
        DispMethod<&C::UnLock>("UnLock", 162, VT_EMPTY, {}),
        DispMethod<&C::SetFontType>("SetFontType", 163, VT_EMPTY, {VT_BSTR, V, V, V, V, V}),
        DispMethod<&C::SetOuterBevel>("SetOuterBevel", 164, VT_EMPTY, {VT_I2, V, V, V}),
        DispMethod<&C::SetInnerBevel>("SetInnerBevel", 165, VT_EMPTY, {VT_I2, V, V, V}),
        DispMethod<&C::SetBorder>("SetBorder", 166, VT_EMPTY, {VT_I2, V}),
        DispMethod<&C::Set3DFont>("Set3DFont", 167, VT_EMPTY, {VT_I2, V, V, V, V, V, V, V}),
        DispMethod<&C::SetEffect>("SetEffect", 168, VT_EMPTY, {VT_I2, V, V}),
        DispMethod<&C::SetDissolve>("SetDissolve", 169, VT_EMPTY, {VT_I2, V, V, V, V, V}),
        DispMethod<&C::SetTranEffect>("SetTranEffect", 170, VT_EMPTY, {VT_I2, V, V}),
        DispMethod<&C::SetTransition>("SetTransition", 171, VT_EMPTY, {VT_BOOL, V, V, V, V}),
        DispMethod<&C::SetGradient>("SetGradient", 172, VT_EMPTY, {VT_I2, V, V, V}),
        DispMethod<&C::DrawLine>("DrawLine", 173, VT_EMPTY, {VT_I2, VT_I2, VT_I2, VT_I2, V, V, V}),
        DispMethod<&C::DrawCircle>("DrawCircle", 174, VT_EMPTY, {VT_I2, VT_I2, VT_I2, V, V}),
        DispMethod<&C::DrawCurve>("DrawCurve", 175, VT_EMPTY,
                                  {VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, V}),
        DispMethod<&C::DrawPolygon>("DrawPolygon", 176, VT_EMPTY,
                                    {VT_I2, VT_I2, VT_I2, VT_I2, V, V, V, V, V, V, V, V, V}),
        DispMethod<&C::GetPixelColor>("GetPixelColor", 177, VT_I4, {VT_I2, VT_I2}),
        DispMethod<&C::SetPixelColor>("SetPixelColor", 178, VT_EMPTY, {VT_I2, VT_I2, V}),
        DispMethod<&C::DrawRoundRect>("DrawRoundRect", 179, VT_EMPTY,
                                      {VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, V}),
        DispMethod<&C::DrawArc>("DrawArc", 180, VT_EMPTY,
                                {VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, V}),
        DispMethod<&C::DrawPie>("DrawPie", 181, VT_EMPTY,
                                {VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, V}),
        DispMethod<&C::DeletePicture>("DeletePicture", 182, VT_EMPTY, {}),
        DispMethod<&C::ReCompose>("ReCompose", 183, VT_EMPTY, {}),
        DispMethod<&C::ComposeTransparent>("ComposeTransparent", 184, VT_EMPTY, {}),
        DispMethod<&C::ReComposeTransparent>("ReComposeTransparent", 185, VT_EMPTY, {}),
        DispMethod<&C::DeleteHotspots>("DeleteHotspots", 186, VT_EMPTY, {}),
        DispMethod<&C::AddHotspot>("AddHotspot", 187, VT_EMPTY,
                                   {VT_I2, VT_I2, VT_I2, VT_I2, VT_I2, VT_BSTR}),
        DispMethod<&C::SetTextPos>("SetTextPos", 188, VT_EMPTY, {VT_I2, VT_I2}),
        DispMethod<&C::SetPicturePos>("SetPicturePos", 189, VT_EMPTY, {VT_I2, VT_I2}),
        DispMethod<&C::SetPictureTransparent>("SetPictureTransparent", 190, VT_EMPTY, {VT_BOOL, V}),
        DispMethod<&C::SetEffectPos>("SetEffectPos", 191, VT_EMPTY, {VT_I2, VT_I2}),
        DispMethod<&C::SaveControl>("SaveControl", 192, VT_EMPTY, {VT_BSTR}),
        DispMethod<&C::FrameForward>("FrameForward", 193, VT_EMPTY, {}),
        DispMethod<&C::FrameReverse>("FrameReverse", 194, VT_EMPTY, {}),
        DispMethod<&C::CaptureNow>("CaptureNow", 195, VT_EMPTY, {}),
        DispMethod<&C::SetSize>("SetSize", 196, VT_EMPTY, {VT_I2, VT_I2}),
        DispMethod<&C::SetXY>("SetXY", 197, VT_EMPTY, {VT_I2, VT_I2}),
        DispMethod<&C::SetVisible>("SetVisible", 198, VT_EMPTY, {VT_BOOL}),
        DispMethod<&C::TextFile>("TextFile", 199, VT_EMPTY, {VT_BSTR}),
    };
}

}  // namespace

// ---- the dispatch map ----

const platform::ole::DispatchMap& CShapectlCtrl::GetDispatchMap() const {
    using namespace platform::ole;
    // The map is built once, on the first call, and then shared by every later call and every
    // instance.
    static const DispatchMap map = [] {
        DispatchMap m;
        // Properties go in table order, so the map lists them by DISPID from 1 to 151.
        for (const Row& r : kProperties) {
            if (r.get) {
                // Properties with their own functions get an entry bound to those functions
                // directly.
                DispEntry e{r.name, r.id, DispKind::Property, r.vt, {}};
                e.get = r.get;
                e.put = r.put;
                m.push_back(e);
            } else {
                // Every value and member property shares one get and set pair; the DISPID tells
                // GetValueProperty and SetValueProperty which row applies.
                m.push_back(DispPropertyById<&C::GetValueProperty, &C::SetValueProperty>(
                    r.name, r.id, r.vt));
            }
        }
        // Methods follow the properties, DISPID 152 to 199, moved out of the vector that Methods
        // builds.
        for (auto& e : Methods()) m.push_back(std::move(e));
        m.push_back(DispStock(DISPID_CAPTION));
        m.push_back(DispStock(DISPID_FONT));
        m.push_back(DispStock(DISPID_ENABLED));
        // hWnd is exposed as a method returning VT_I4 under the stock DISPID, and GethWnd refuses
        // it at design time.
        m.push_back(DispMethod<&C::GethWnd>("hWnd", DISPID_HWND, VT_I4, {}));
        m.push_back(DispStock(DISPID_REFRESH));
        m.push_back(DispStock(DISPID_ABOUTBOX));
        // DISPID 36 is the Shape row of the table, so Shape is the default value of the dispatch
        // interface.
        m.push_back(DispDefValue(36));
        return m;
    }();
    return map;
}

const platform::ole::EventMap& CShapectlCtrl::GetEventMap() const {
    // Custom events use DISPIDs 1 to 5; OnTextChanged fires DISPID 1, Change. The mouse events
    // carry two VT_I2 and two VT_I4 arguments.
    static const platform::ole::EventMap map = {
        {"Change", 1, {}},
        {"Notify", 2, {}},
        {"GotFocus", 3, {}},
        {"LostFocus", 4, {}},
        {"PaintNotify", 5, {}},
        {"Click", DISPID_CLICK, {}},
        {"DblClick", DISPID_DBLCLICK, {}},
        {"MouseDown", DISPID_MOUSEDOWN, {VT_I2, VT_I2, VT_I4, VT_I4}},
        {"MouseMove", DISPID_MOUSEMOVE, {VT_I2, VT_I2, VT_I4, VT_I4}},
        {"MouseUp", DISPID_MOUSEUP, {VT_I2, VT_I2, VT_I4, VT_I4}},
    };
    // Built once on first use, like the dispatch map.
    return map;
}

// ---- shared by the get and set functions ----

void CShapectlCtrl::NotifyPropChange(DISPID dispid) {
    // Only at design time, when the container is not in user mode, is the container told of a
    // change; at run time the change goes unreported.
    if (!AmbientUserMode()) BoundPropertyChanged(dispid);
}

void CShapectlCtrl::GetNotSupportedAtDesignTime() {
    // A get is refused only at design time; at run time this returns and the getter goes on.
    if (!AmbientUserMode()) GetNotSupported();
}

void CShapectlCtrl::ThrowIfRunTimeRead() {
    // The read refusal uses the set-at-run-time error code with its own read message.
    if (AmbientUserMode()) ThrowError(CTL_E_SETNOTSUPPORTEDATRUNTIME, kCannotReadAtRunTime);
}

void CShapectlCtrl::ThrowIfRunTimeSet() {
    // Used before the store by the DesignOnly check of Preview, so a run-time set raises before
    // m_props changes.
    if (AmbientUserMode()) ThrowError(CTL_E_SETNOTSUPPORTEDATRUNTIME, kCannotSetAtRunTime);
}

VARIANT CShapectlCtrl::GetWriteOnly() {
    // A write-only property is refused at design time by GetNotSupported and at run time by
    // ThrowIfRunTimeRead.
    GetNotSupportedAtDesignTime();
    ThrowIfRunTimeRead();
    VARIANT v;
    VariantInit(&v);
    // The VT_EMPTY value is reached only if neither refusal raised.
    return v;
}

void CShapectlCtrl::ValidateShortRange(SHORT value, SHORT low, SHORT high, const char* message,
                                       SCODE code) {
    // Bounds are inclusive, and the error is kStatusBase ORed with the code. For example,
    // BOuterWidth 31 against 1 to 30 raises kStatusBase | 20030.
    if (value < low || value > high) ThrowError(kStatusBase | code, message);
}

void CShapectlCtrl::ValidateLongRange(LONG value, LONG low, LONG high, const char* message,
                                      SCODE code) {
    // The 32-bit form, used for NotifyDelay, whose upper bound of 65535 does not fit a SHORT.
    if (value < low || value > high) ThrowError(kStatusBase | code, message);
}

void CShapectlCtrl::ValidateColor(OLE_COLOR value) {
    // Any value up to and including 0x80000018 passes, so plain RGB values below 0x01000000 pass;
    // 0x80000019 and above raise.
    if (value > 0x80000018u) ThrowError(CTL_E_INVALIDPROPERTYVALUE, kInvalidPropertyValue);
}

void CShapectlCtrl::GetControlExtent(int* width, int* height) {
    RECT r;
    // The size comes from the rectangle in the container when there is one, and from the control
    // size when there is not.
    if (GetRectInContainer(&r)) {
        *width = r.right - r.left;
        *height = r.bottom - r.top;
    } else {
        GetControlSize(width, height);
    }
}

// ---- the value properties ----

VARIANT CShapectlCtrl::GetValueProperty(DISPID id) {
    // Unknown DISPIDs and rows with their own functions give an empty VARIANT.
    if (const Row* row = FindValueRow(id)) return Read(m_props, *row);
    VARIANT none;
    VariantInit(&none);
    return none;
}

// The common set path (and the member properties' store and notice).
void CShapectlCtrl::SetValueProperty(DISPID id, const VARIANT& value) {
    // A DISPID with no value row is ignored without an error.
    const Row* row = FindValueRow(id);
    if (!row) return;
    // Every check runs before Write; if one raises, control leaves before the store, and the old
    // value stays.
    switch (row->check) {
        case Check::Enum:
            // Enumerations compare the 16-bit iVal against the row's bounds cast to SHORT. A
            // DrawWidth of 32767 passes, and 0 raises kStatusBase | 380.
            ValidateShortRange(value.iVal, static_cast<SHORT>(row->low),
                               static_cast<SHORT>(row->high), kInvalidPropertyValue, row->code);
            break;
        case Check::Range:
            // The message is formatted from the row's own bounds. The temporary string lives until
            // the end of this call, so c_str stays valid while the check runs.
            ValidateShortRange(value.iVal, static_cast<SHORT>(row->low),
                               static_cast<SHORT>(row->high),
                               RangeMessage(row->low, row->high).c_str(), row->code);
            break;
        case Check::LongRange:
            // Compares the full lVal, so NotifyDelay 70000 raises kStatusBase | 20060 with "Only
            // values between 0 and 65535 are allowed."
            ValidateLongRange(value.lVal, row->low, row->high,
                              RangeMessage(row->low, row->high).c_str(), row->code);
            break;
        case Check::Color:
            // The colour is read as lVal and compared as unsigned.
            ValidateColor(static_cast<OLE_COLOR>(value.lVal));
            break;
        case Check::DesignOnly:
            ThrowIfRunTimeSet();
            break;
        case Check::None:
            break;
    }
    // Stores the value before any notice, so each notice and redraw sees the new value.
    Write(m_props, *row, value);
    // Value rows notify here. Member rows have notify false and report the change inside their
    // notice, if at all.
    if (row->notify) NotifyPropChange(row->id);
    // The notice is called through a member pointer on this instance.
    if (row->notice) (this->*row->notice)();
    switch (row->redraw) {
        case Redraw::Always:
            // Always redraws, at design time and at run time alike.
            RedrawControl();
            break;
        case Redraw::Preview:
            // Effect properties redraw only in the designer, and only while Preview is TRUE, so
            // run-time changes take effect without a repaint here.
            if (!AmbientUserMode() && m_props.Preview) RedrawControl();
            break;
        case Redraw::Design:
            // Used for BackFill: redraws at design time only.
            if (!AmbientUserMode()) RedrawControl();
            break;
        case Redraw::None:
            break;
    }
}

// ---- member property notices ----

void CShapectlCtrl::OnMousePointerChanged() {
    // Reads the value the common path has just stored.
    SHORT v = m_props.MousePointer;
    // The valid values are 0 to 43 and 99; for example, 44 raises the invalid-value error.
    if (!((v >= 0 && v <= 43) || v == 99))
        ThrowError(CTL_E_INVALIDPROPERTYVALUE, kInvalidPropertyValue);
    NotifyPropChange(2);
    // Without a window there is no cursor to update, so only the notice and the modified flag
    // apply.
    if (m_hWnd) {
        // The cursor over the window follows at once.
        POINT at;
        GetCursorPos(&at);
        // Hit-tests the current screen position of the cursor against the window, and the
        // WM_SETCURSOR that follows uses the result to pick the new cursor.
        LRESULT hit = SendMessageA(m_hWnd, WM_NCHITTEST, 0,
                                   MAKELPARAM(static_cast<UINT>(at.x), static_cast<UINT>(at.y)));
        SendMessageA(m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd),
                     MAKELPARAM(static_cast<UINT>(hit), WM_MOUSEMOVE));
    }
    // Marks the control modified even though the member property went through the common path
    // without notify.
    SetModifiedFlag();
}

void CShapectlCtrl::OnOLEDropAllowedChanged() {
    // Registers or unregisters the window for dropped files to match the new flag; this is skipped
    // when there is no window.
    if (m_hWnd) DragAcceptFiles(m_hWnd, m_props.OLEDropAllowed);
    NotifyPropChange(8);
}

BOOL CShapectlCtrl::HasEffect() {
    const ShapeProperties& p = m_props;
    // TEnabled counts only when it equals 1, so a stored -1 from VARIANT_TRUE does not enable it
    // here. For example, QuixEnabled TRUE, DMode 0, MEffect 0, TEnabled 1 and TEffect 5 give TRUE.
    return p.QuixEnabled && (p.DMode > 0 || p.MEffect > 0 || (p.TEnabled == 1 && p.TEffect > 0));
}

void CShapectlCtrl::FireCustomEvent(DISPID dispid) {
    // Keeps the control in-place active while the container runs the event handler, then releases
    // it.
    LockInPlaceActive(TRUE);
    FireEvent(dispid);
    LockInPlaceActive(FALSE);
}

CPictureHolder* CShapectlCtrl::CurrentFramePicture() {
    SHORT f = m_props.Frame;
    // Frame 0 is the main picture. Frames 1 to 6 map to m_Frame[0] to m_Frame[5], and any other
    // value gives null.
    if (f == 0) return &m_Picture;
    if (f >= 1 && f <= 6) return &m_Frame[f - 1];
    return nullptr;
}

// ---- framework notices ----

void CShapectlCtrl::OnTextChanged() {
    // Fires Change (DISPID 1) only at run time; the designer gets the property change notice
    // instead.
    if (AmbientUserMode()) FireCustomEvent(1);
    NotifyPropChange(DISPID_CAPTION);
    // Tells the container that the control info changed after the caption changed.
    ControlInfoChanged();
    RedrawControl();
}

void CShapectlCtrl::OnFontChanged() {
    RedrawControl();
}

void CShapectlCtrl::OnEnabledChanged() {
    // Only disabling acts; enabling returns without a change.
    if (GetEnabled()) return;
    ComPtr<IOleInPlaceObject> inPlace;
    // When the control is disabled it leaves UI activation, provided it exposes IOleInPlaceObject.
    if (SUCCEEDED(ExternalQueryInterface(IID_IOleInPlaceObject, inPlace.outVoid()))) {
        inPlace->UIDeactivate();
    }
}

BOOL CShapectlCtrl::OnSetObjectRects(LPCRECT lpRectPos, LPCRECT lpRectClip) {
    // Invalidates, background included, before the base class moves the control, so the old area
    // is repainted too.
    InvalidateWithBackground(FALSE);
    return COleControl::OnSetObjectRects(lpRectPos, lpRectClip);
}

void CShapectlCtrl::Refresh() {
    // With an attached backdrop host that attaches successfully, the control redraws at once;
    // otherwise it invalidates and waits for a repaint.
    if (m_bHostAttached && SUCCEEDED(AttachToBackdropHost())) {
        RedrawControl();
    } else {
        InvalidateWithBackground(FALSE);
    }
}

// ---- properties with rules of their own ----

BOOL CShapectlCtrl::GetQuixCanceled() {
    GetNotSupportedAtDesignTime();
    // Read through the shared word, which another thread may also write.
    return m_QuixCanceled.Load();
}

SHORT CShapectlCtrl::GetQuixError() {
    GetNotSupportedAtDesignTime();
    return m_QuixError.Load();
}

BOOL CShapectlCtrl::GetOnShape() {
    GetNotSupportedAtDesignTime();
    // Computed on each read from the cursor position, not stored.
    return IsCursorInShape();
}

LONG CShapectlCtrl::GetPrinterHeight() {
    GetNotSupportedAtDesignTime();
    // The printer placement fields are set by their own set functions and used by SetPrinterhDC.
    return m_PrinterHeight;
}
LONG CShapectlCtrl::GetPrinterLeft() {
    GetNotSupportedAtDesignTime();
    return m_PrinterLeft;
}
LONG CShapectlCtrl::GetPrinterTop() {
    GetNotSupportedAtDesignTime();
    return m_PrinterTop;
}
LONG CShapectlCtrl::GetPrinterWidth() {
    GetNotSupportedAtDesignTime();
    return m_PrinterWidth;
}

void CShapectlCtrl::SetPrinterhDC(LONG hdc) {
    // Printing needs run time and a composed bitmap; otherwise the call records QUIX_E_NOIMAGE in
    // QuixError and prints nothing.
    if (!AmbientUserMode() || !m_hComposed) {
        m_QuixError.Store(QUIX_E_NOIMAGE);
        return;
    }
    HPALETTE palette = GetSystemPalette();
    int width = 0, height = 0;
    RECT r;
    // Same size rule as GetControlExtent: the container rectangle if available, else the control
    // size.
    if (GetRectInContainer(&r)) {
        width = r.right - r.left;
        height = r.bottom - r.top;
    } else {
        GetControlSize(&width, &height);
    }
    RECT area{0, 0, width, height};
    // The LONG handle is zero-extended from 32 bits to a pointer. The result of PrintControl
    // becomes the new QuixError.
    m_QuixError.Store(PrintControl(
        reinterpret_cast<HDC>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(hdc))), &area,
        m_props.PrinterBanding, m_PrinterLeft, m_PrinterTop, m_PrinterWidth, m_PrinterHeight, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, m_hComposed, palette, 0, 0));
    // The system palette obtained above is deleted once printing returns.
    if (palette) DeleteObject(palette);
}

// The stock font's properties: read at run time only; without a font a get gives 0 and a set
// does nothing.
BSTR CShapectlCtrl::GetFontName() {
    // At design time the get is refused; at run time, without a font, an empty string is returned.
    if (!AmbientUserMode()) GetNotSupported();
    BSTR name = nullptr;
    if (IFont* f = InternalGetFont().m_pFont.get()) f->get_Name(&name);
    // A failed or missing name still returns a valid, empty BSTR, never null.
    return name ? name : SysAllocStringLen(nullptr, 0);
}

void CShapectlCtrl::SetFontName(LPCOLESTR name) {
    IFont* f = InternalGetFont().m_pFont.get();
    if (!f) return;
    // A null name becomes an empty string; the temporary BSTR is freed right after put_Name.
    BSTR copy = SysAllocString(name ? name : u"");
    f->put_Name(copy);
    SysFreeString(copy);
}

FLOAT CShapectlCtrl::GetFontSize() {
    // Same design-time refusal as GetFontName.
    if (!AmbientUserMode()) GetNotSupported();
    IFont* f = InternalGetFont().m_pFont.get();
    if (!f) return 0;
    CY size{};
    f->get_Size(&size);
    // CY is fixed point scaled by 10000, so a stored 125000 converts to 12.5.
    Variant cy = Variant::Cy(size.int64);
    Variant r4;
    // If the conversion fails, 0 is returned, as it is without a font.
    if (FAILED(VariantChangeType(r4.ptr(), &cy.get(), 0, VT_R4))) return 0;
    return r4.get().fltVal;
}

void CShapectlCtrl::SetFontSize(FLOAT size) {
    IFont* f = InternalGetFont().m_pFont.get();
    if (!f) return;
    Variant r4 = Variant::R4(size);
    Variant cy;
    // Converts 12.5 to CY 125000; if the conversion fails, the font is left unchanged.
    if (FAILED(VariantChangeType(cy.ptr(), &r4.get(), 0, VT_CY))) return;
    f->put_Size(cy.get().cyVal);
}

namespace {

BOOL GetFlag(IFont* f, HRESULT (IFont::*get)(BOOL*)) {
    BOOL v = FALSE;
    // Without a font, FALSE is returned.
    if (f) (f->*get)(&v);
    return v;
}

}  // namespace

BOOL CShapectlCtrl::GetFontBold() {
    if (!AmbientUserMode()) GetNotSupported();
    // The four style getters share the design-time refusal and pass the matching IFont getter to
    // GetFlag.
    return GetFlag(InternalGetFont().m_pFont.get(), &IFont::get_Bold);
}
void CShapectlCtrl::SetFontBold(BOOL v) {
    // Without a font the set does nothing, as with every font property set.
    if (IFont* f = InternalGetFont().m_pFont.get()) f->put_Bold(v);
}
BOOL CShapectlCtrl::GetFontItalic() {
    if (!AmbientUserMode()) GetNotSupported();
    return GetFlag(InternalGetFont().m_pFont.get(), &IFont::get_Italic);
}
void CShapectlCtrl::SetFontItalic(BOOL v) {
    if (IFont* f = InternalGetFont().m_pFont.get()) f->put_Italic(v);
}
BOOL CShapectlCtrl::GetFontStrikethru() {
    if (!AmbientUserMode()) GetNotSupported();
    return GetFlag(InternalGetFont().m_pFont.get(), &IFont::get_Strikethrough);
}
void CShapectlCtrl::SetFontStrikethru(BOOL v) {
    if (IFont* f = InternalGetFont().m_pFont.get()) f->put_Strikethrough(v);
}
BOOL CShapectlCtrl::GetFontUnderline() {
    if (!AmbientUserMode()) GetNotSupported();
    return GetFlag(InternalGetFont().m_pFont.get(), &IFont::get_Underline);
}
void CShapectlCtrl::SetFontUnderline(BOOL v) {
    if (IFont* f = InternalGetFont().m_pFont.get()) f->put_Underline(v);
}

void CShapectlCtrl::SetHDisable(SHORT index) {
    // Disables the hotspot at the given index; SetHEnable passes 1 to enable it instead.
    EnableHotspot(m_nHotspots, m_hHotspots, index, 0);
}
void CShapectlCtrl::SetHEnable(SHORT index) {
    EnableHotspot(m_nHotspots, m_hHotspots, index, 1);
}

BSTR CShapectlCtrl::GetHFileName() {
    // Returns the name last accepted by SetHFileName.
    return platform::com::AllocBstr(m_strHFileName);
}

void CShapectlCtrl::SetHFileName(LPCOLESTR name) {
    // Converts the name to UTF-8; a null or empty name gives an empty string and takes the
    // clearing branch.
    std::string text = platform::com::Utf8FromWide(name);
    if (!text.empty()) {
        // The load result is kept in QuixError, so a success resets the last error to 0.
        m_QuixError.Store(LoadHotspotFile(text.c_str(), &m_nHotspots, &m_hHotspots, 1.0f, 1.0f));
        if (m_QuixError.Load() != 0) {
            // The message box appears only in the designer; at run time the failure is seen only
            // through QuixError.
            if (!AmbientUserMode()) {
                AfxMessageBox(GetHwnd(), "Could not process the hotspot file",
                              "QuixShape Hotspot File Load Error", MB_OK | MB_ICONEXCLAMATION);
            }
            // On failure the old file name stays, and no notice is sent.
            return;
        }
    } else {
        // An empty name removes every hotspot, and the empty name is then stored.
        ClearHotspots();
    }
    m_strHFileName = text;
    // Reaches the container only at design time, through NotifyPropChange.
    NotifyPropChange(95);
}

namespace {

struct HotspotAnswer {
    short id = 0, priority = 0;
    // The buffer that GetHotspotData fills with the hotspot's name, its size passed as 256.
    char name[256] = {};
};

}  // namespace

SHORT CShapectlCtrl::GetHID() {
    GetNotSupportedAtDesignTime();
    // Without hotspots the ID is -1.
    if (!m_hHotspots) return -1;
    HotspotAnswer a;
    // Looks up the hotspot at m_nHotspotX and m_nHotspotY and keeps only the ID.
    GetHotspotData(GetHwnd(), m_hHotspots, m_nHotspots, a.name, sizeof a.name, &a.id, &a.priority,
                   0, 0, 0, 0, 0, 0, 0, m_nHotspotX, m_nHotspotY, 0);
    return a.id;
}

BSTR CShapectlCtrl::GetHName() {
    GetNotSupportedAtDesignTime();
    // Without hotspots the name is an empty BSTR.
    if (!m_hHotspots) return SysAllocStringLen(nullptr, 0);
    HotspotAnswer a;
    GetHotspotData(GetHwnd(), m_hHotspots, m_nHotspots, a.name, sizeof a.name, &a.id, &a.priority,
                   0, 0, 0, 0, 0, 0, 0, m_nHotspotX, m_nHotspotY, 0);
    // Forces a terminator in the last byte, so a name of 256 or more bytes is cut to 255.
    a.name[sizeof a.name - 1] = 0;
    return platform::com::AllocBstr(a.name);
}

SHORT CShapectlCtrl::GetHPriority() {
    GetNotSupportedAtDesignTime();
    // Without hotspots the priority is -1, as the ID is.
    if (!m_hHotspots) return -1;
    HotspotAnswer a;
    GetHotspotData(GetHwnd(), m_hHotspots, m_nHotspots, a.name, sizeof a.name, &a.id, &a.priority,
                   0, 0, 0, 0, 0, 0, 0, m_nHotspotX, m_nHotspotY, 0);
    return a.priority;
}

SHORT CShapectlCtrl::GetHTotal() {
    GetNotSupportedAtDesignTime();
    // The count loaded with the hotspot file; it is 0 when no file is loaded, which is read
    // without a call to GetHotspotData.
    return m_nHotspots;
}

namespace {

OLE_HANDLE PictureHandle(CPictureHolder* holder, bool palette) {
    // A null holder, as for an out-of-range Frame, or any picture other than a bitmap gives 0.
    if (!holder || holder->GetType() != PICTYPE_BITMAP) return 0;
    OLE_HANDLE h = 0;
    if (palette) {
        // The palette handle is taken for hPal and the bitmap handle for hBmp.
        holder->m_pPict->get_hPal(&h);
    } else {
        holder->m_pPict->get_Handle(&h);
    }
    return h;
}

}  // namespace

OLE_HANDLE CShapectlCtrl::GethBmp() {
    GetNotSupportedAtDesignTime();
    // Follows the Frame property, so with Frame 2 it returns the handle of m_Frame[1].
    return PictureHandle(CurrentFramePicture(), false);
}

OLE_HANDLE CShapectlCtrl::GethPal() {
    GetNotSupportedAtDesignTime();
    // Same frame rule as GethBmp, returning the picture's palette.
    return PictureHandle(CurrentFramePicture(), true);
}

void CShapectlCtrl::SetCapture(SHORT value) {
    // Accepts only 0 to 5; anything else raises before the store.
    ValidateShortRange(value, 0, 5, kInvalidPropertyValue, CTL_E_INVALIDPROPERTYVALUE);
    m_props.Capture = value;
    NotifyPropChange(51);
    // At design time the value is stored and reported, with no action taken.
    if (!AmbientUserMode()) return;
    // Actions 2 to 5 are skipped while an effect runs, though the value stays stored.
    if (value >= 2 && IsEffectRunning()) return;
    switch (value) {
        case 2:
            // Action 2 discards the composed bitmap, so later prints and action 4 report
            // QUIX_E_NOIMAGE.
            if (m_hComposed) DeleteObject(m_hComposed);
            m_hComposed = nullptr;
            break;
        case 3:
        case 5: {
            // Rendered once, now: 3 composes into the composed bitmap, 5 captures what the
            // screen shows at the control's place and shows the control. Asked for at once, a
            // see-through control draws over what its window shows instead of waiting for its
            // parent to repaint behind it.
            RECT r{0, 0, 0, 0};
            HDC dc = nullptr;
            if (m_hWnd) {
                GetClientRect(m_hWnd, &r);
                // With a window, the DC comes from the control's own GetDC with OLEDC_PAINTBKGND;
                // without one, it comes from the desktop window.
                dc = GetDC(nullptr, OLEDC_PAINTBKGND);
            } else {
                int width = 0, height = 0;
                GetControlExtent(&width, &height);
                r = RECT{0, 0, width, height};
                dc = ::GetDC(GetDesktopWindow());
            }
            // Set before the draw, so the draw path knows this is the immediate render.
            m_bDeferredPaint = TRUE;
            if (m_bHostAttached && SUCCEEDED(AttachToBackdropHost())) {
                DrawControl(dc, nullptr, &r, 0, nullptr);
            } else {
                OnDraw(dc, r, r);
            }
            if (m_hWnd) {
                // Each DC is released by the call that matches the way it was obtained.
                ReleaseDC(dc);
            } else {
                ::ReleaseDC(GetDesktopWindow(), dc);
            }
            // After the render, Capture reads back as 0, so the action does not repeat on a later
            // read.
            m_props.Capture = 0;
            break;
        }
        case 4: {
            if (!m_hComposed) {
                // Action 4 needs a composed bitmap; without one, it only records QUIX_E_NOIMAGE.
                m_QuixError.Store(QUIX_E_NOIMAGE);
                break;
            }
            HDC screen = ::GetDC(nullptr);
            HBITMAP copy = CopyBitmap(screen, m_hComposed, 0, 0, 0, 0);
            ::ReleaseDC(nullptr, screen);
            // The picture takes the copy with the system palette; if the copy fails, the picture
            // is left unchanged.
            if (copy) m_Picture.CreateFromBitmap(copy, GetSystemPalette(), TRUE);
            break;
        }
        default:
            break;
    }
}

namespace {

// The picture check: metafiles and icons are refused.
void ValidatePicture(LPPICTUREDISP picture) {
    // The type is read in a nested scope, so the temporary holder is destroyed before any error is
    // raised.
    SHORT type;
    {
        CPictureHolder temporary;
        temporary.SetPictureDispatch(picture);
        type = temporary.GetType();
    }
    // Metafiles and icons raise; bitmaps, empty pictures and other types pass.
    if (type == PICTYPE_METAFILE || type == PICTYPE_ICON) {
        COleControl::ThrowError(kStatusBase | kImageFormatCode, kImageFormatNotSupported);
    }
}

}  // namespace

void CShapectlCtrl::SetPicture(LPPICTUREDISP picture) {
    // The check runs before the store, so a refused picture leaves m_Picture unchanged.
    ValidatePicture(picture);
    m_Picture.SetPictureDispatch(picture);
    // Marks the palette for rebuilding from the new picture.
    m_bNewPalette = TRUE;
    NotifyPropChange(53);
    // Invalidates with the background, unlike the frame and QuixPicture sets, which redraw at
    // once.
    InvalidateWithBackground(FALSE);
}

LPUNKNOWN CShapectlCtrl::GetQuixPicture() {
    GetNotSupportedAtDesignTime();
    // Refused at design time; at run time it returns the dispatch of the main picture.
    return m_Picture.GetPictureDispatch();
}

void CShapectlCtrl::SetQuixPicture(LPUNKNOWN picture) {
    // The IUnknown is queried for IPictureDisp before the same check used by SetPicture.
    auto disp = Query<IDispatch>(picture, IID_IPictureDisp);
    ValidatePicture(disp.get());
    m_Picture.SetPictureDispatch(disp.get());
    // Redraws without a design-time notice or a palette mark.
    RedrawControl();
}

void CShapectlCtrl::SetFramePicture(int n, LPPICTUREDISP picture) {
    ValidatePicture(picture);
    // n must lie between 1 and 6; it indexes m_Frame from 0.
    m_Frame[n - 1].SetPictureDispatch(picture);
    m_bNewPalette = TRUE;
    // DISPID 138 + n is 139 to 144, the rows Frame1 to Frame6.
    NotifyPropChange(138 + n);
    RedrawControl();
}

void CShapectlCtrl::SetMask(LPPICTUREDISP picture) {
    // The type and, for a bitmap, its handle are read in a nested scope, so the temporary holder
    // is gone before the check raises.
    SHORT type;
    OLE_HANDLE handle = 0;
    {
        CPictureHolder temporary;
        temporary.SetPictureDispatch(picture);
        type = temporary.GetType();
        if (type == PICTYPE_BITMAP) temporary.m_pPict->get_Handle(&handle);
    }
    if (type == PICTYPE_METAFILE || type == PICTYPE_ICON) {
        // Raises before any DC is created, so a refused picture leaves the mask unchanged.
        ThrowError(kStatusBase | kImageFormatCode, kImageFormatNotSupported);
    }
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    if (type == PICTYPE_BITMAP) {
        auto bitmap = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(handle));
        BITMAP bm{};
        if (GetObject(bitmap, sizeof bm, &bm)) {
            // A monochrome bitmap the same size as the source receives the converted copy.
            HBITMAP mono = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
            HGDIOBJ oldFrom = SelectObject(from, bitmap);
            HGDIOBJ oldTo = SelectObject(to, mono);
            // When a colour bitmap is copied into a monochrome one, pixels matching the source
            // background colour become white and the rest black, so white areas of the picture
            // become the white part of the mask.
            SetBkColor(from, RGB(255, 255, 255));
            BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
            // Both DCs get their old objects back before the mask takes ownership of the bitmap.
            SelectObject(from, oldFrom);
            SelectObject(to, oldTo);
            m_Mask.CreateFromBitmap(mono, nullptr, TRUE);
        }
    }
    // Sent for every accepted picture; for a non-bitmap, or when GetObject fails, the old mask
    // stays.
    NotifyPropChange(127);
    DeleteDC(from);
    DeleteDC(to);
}

namespace {

SHORT MaskSide(CPictureHolder& mask, bool height) {
    // Gives 0 for a missing mask or one that is not a bitmap.
    if (mask.GetType() != PICTYPE_BITMAP) return 0;
    OLE_HANDLE h = 0;
    mask.m_pPict->get_Handle(&h);
    BITMAP bm{};
    if (!GetObject(reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(h)), sizeof bm, &bm)) {
        return 0;
    }
    // Truncated to SHORT, like the other 16-bit size properties.
    return static_cast<SHORT>(height ? bm.bmHeight : bm.bmWidth);
}

}  // namespace

SHORT CShapectlCtrl::GetMaskH() {
    GetNotSupportedAtDesignTime();
    // MaskH and MaskW share MaskSide and differ only in the side they read.
    return MaskSide(m_Mask, true);
}

SHORT CShapectlCtrl::GetMaskW() {
    GetNotSupportedAtDesignTime();
    return MaskSide(m_Mask, false);
}

void CShapectlCtrl::SetMouseIcon(LPPICTUREDISP picture) {
    // Stored unchecked, unlike pictures, so icons are accepted here.
    m_MouseIcon.SetPictureDispatch(picture);
    NotifyPropChange(106);
}

void CShapectlCtrl::SethDIB(LONG dib) {
    // The LONG is zero-extended from 32 bits to the memory handle; 0 returns at once.
    auto memory =
        reinterpret_cast<HGLOBAL>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(dib)));
    if (!memory) return;
    HPALETTE palette = CreateDibPalette(memory);
    HBITMAP bitmap = BitmapFromDib(memory, palette);
    // If the bitmap cannot be made, the palette made for it is deleted and the memory is left with
    // the caller.
    if (!bitmap) {
        if (palette) DeleteObject(palette);
        return;
    }
    // The picture takes the bitmap and palette, the palette is rebuilt, and only on this path is
    // the DIB memory freed.
    m_Picture.CreateFromBitmap(bitmap, palette, TRUE);
    m_bNewPalette = TRUE;
    GlobalFree(memory);
    RedrawControl();
}

SHORT CShapectlCtrl::GetTextH() {
    GetNotSupportedAtDesignTime();
    // Computed from the caption on each read and truncated to SHORT.
    return static_cast<SHORT>(MeasureCaption().cy);
}

SHORT CShapectlCtrl::GetTextW() {
    GetNotSupportedAtDesignTime();
    return static_cast<SHORT>(MeasureCaption().cx);
}

void CShapectlCtrl::SetFrame(SHORT value) {
    // Accepts 0 to 6. Out-of-range values raise the invalid-value code with "Only values between 0
    // and 6 are allowed."
    ValidateShortRange(value, 0, 6, RangeMessage(0, 6).c_str(), CTL_E_INVALIDPROPERTYVALUE);
    m_props.Frame = value;
    RedrawControl();
}

void CShapectlCtrl::SetMaxFrames(SHORT value) {
    // Accepts 1 to 6 and stores the value with no notice or redraw.
    ValidateShortRange(value, 1, 6, kInvalidPropertyValue, CTL_E_INVALIDPROPERTYVALUE);
    m_props.MaxFrames = value;
}

BOOL CShapectlCtrl::GetEffectAborted() {
    GetNotSupportedAtDesignTime();
    // Refused at design time; at run time it reads the member directly.
    return m_EffectAborted;
}

OLE_HANDLE CShapectlCtrl::GethWnd() {
    GetNotSupportedAtDesignTime();
    // The window handle is converted to the OLE_HANDLE integer through uintptr_t.
    return static_cast<OLE_HANDLE>(reinterpret_cast<std::uintptr_t>(GetHwnd()));
}
