// The plain members that hold a value of an automation type, and the VARIANT field each one is
// read from and written to: the one list for every place that moves a value between a member and
// a VARIANT (property exchange, a control's ambient properties).
//
//   VT_I2    SHORT        iVal
//   VT_I4    LONG         lVal
//   VT_UI4   DWORD        ulVal   (OLE colours)
//   VT_BOOL  BOOL         boolVal (any value but 0 is TRUE)
//   VT_R4    float        fltVal
//   VT_CY    CY           cyVal
//   VT_BSTR  std::string  bstrVal (as UTF-8)
//
// VisitMember(vt, f) calls f(MemberOf<vt>{}) for one of these types and returns true; for any
// other type it returns false without calling f. MemberOf<vt>::Type is the member's type, Get
// reads the member's value from a VARIANT of the type and Make makes that VARIANT.
//
//   VisitMember(vt, [&]<class M>(M) {
//       *static_cast<typename M::Type*>(member) = M::Get(value);
//   });
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/com/bstr.h"
#include "platform/com/variant.h"

namespace platform::com {

template <VARTYPE VT>
struct MemberOf;

// A member of the VARIANT field's own type, made into a VARIANT by Maker.
template <auto Field, auto Maker>
struct FieldMember {
    using Type = std::remove_cvref_t<decltype(std::declval<const VARIANT&>().*Field)>;
    static Type Get(const VARIANT& v) { return v.*Field; }
    static Variant Make(const Type& x) { return Maker(x); }
};

template <>
struct MemberOf<VT_I2> : FieldMember<&VARIANT::iVal, &Variant::I2> {};
template <>
struct MemberOf<VT_I4> : FieldMember<&VARIANT::lVal, &Variant::I4> {};
template <>
struct MemberOf<VT_UI4> : FieldMember<&VARIANT::ulVal, &Variant::UI4> {};
template <>
struct MemberOf<VT_R4> : FieldMember<&VARIANT::fltVal, &Variant::R4> {};

template <>
struct MemberOf<VT_BOOL> {
    using Type = BOOL;
    static Type Get(const VARIANT& v) { return v.boolVal != 0 ? TRUE : FALSE; }
    static Variant Make(Type x) { return Variant::Bool(x != 0); }
};

template <>
struct MemberOf<VT_CY> {
    using Type = CY;
    static Type Get(const VARIANT& v) { return v.cyVal; }
    static Variant Make(const Type& x) { return Variant::Cy(x.int64); }
};

template <>
struct MemberOf<VT_BSTR> {
    using Type = std::string;
    static Type Get(const VARIANT& v) { return Utf8(v.bstrVal); }
    static Variant Make(const Type& x) { return Variant::String(x); }
};

// Calls f(MemberOf<vt>{}) when vt is one of the types listed.
template <VARTYPE... Types, class F>
bool VisitMemberOf(VARTYPE vt, F&& f) {
    return ((vt == Types && (f(MemberOf<Types>{}), true)) || ...);
}

template <class F>
bool VisitMember(VARTYPE vt, F&& f) {
    return VisitMemberOf<VT_I2, VT_I4, VT_UI4, VT_BOOL, VT_R4, VT_CY, VT_BSTR>(vt, f);
}

}  // namespace platform::com
