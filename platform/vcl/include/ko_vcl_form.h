// Values of the stand-in's form-description format, as handed to
// TComponent::ReadProperty. Not a platform header.
//
// A form description is UTF-8 text; its strings reach the components as
// 8-bit text of the ANSI code page. One object a block:
//
//   # a comment
//   object ko_test_form: TForm
//     Caption = "Заголовок"            string ("\"", "\\" and "\n" escapes)
//     ClientWidth = 563                integer (may be negative)
//     BorderStyle = bsSizeToolWin      identifier (enumeration value, true,
//                                      false, a component or handler name)
//     Anchors = [akTop, akRight]       set
//     Items = ("one", "two")           list of strings
//     Font.Name = "Tahoma"             property of a property
//     OnClose = FormClose              handler published by the root
//     object f_panel: TPanel           child: created with the root as
//       Align = alBottom               owner and this object as parent
//     end
//   end
//
// Properties apply in the order written; names of components and references
// between them (ActivePage = f_tab) resolve once the whole form is read.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "classes.hpp"

namespace ko_vcl {

struct form_value {
    enum kind_t { integer, string, identifier, set, list } kind = integer;
    int64_t number = 0;
    String text;                // string (ANSI), identifier
    std::vector<String> items;  // set members, list strings (ANSI)
    String where;               // "line N" for messages
    TComponent* root = nullptr; // the form being read: its published handlers
    // Work that must wait until every component of the form exists
    // (references between components).
    std::vector<std::function<void()>>* fixups = nullptr;

    // Each raises EReadError ("Invalid property value") on a mismatch.
    int as_int() const;
    String as_string() const;
    bool as_bool() const;
    String as_identifier() const;
    // The position of the identifier in names.
    int as_enum(std::initializer_list<const char*> names) const;
    // Bits of the set members' positions in names.
    unsigned as_set(std::initializer_list<const char*> names) const;
    std::vector<String> as_list() const;
    // The root's published handler that the identifier names, of type E.
    template <class E> E as_event() const {
        const std::any* h = root ? root->FindPublishedMethod(as_identifier()) : nullptr;
        const E* e = h ? std::any_cast<E>(h) : nullptr;
        if (!e)
            throw EReadError("Invalid property value: handler " + text + " not found (" + where +
                             ")");
        return *e;
    }
    [[noreturn]] void fail() const;
};

} // namespace ko_vcl
