/*
 * Owning lists of axis line elements and label elements. Each list holds its elements by
 * unique_ptr and grows through add_elem or resize. append_elems copies another list's elements in,
 * and the lists are sorted stably by a rank of their type before writing. A line element owns its
 * own Tko_op2d, so copies go through assign rather than shared pointers.
 */
#include "axes/axis2d_elems.h"

#include <algorithm>

#include "core/pp2d.h"

namespace {

int geom_rank(unsigned char type) {
    switch (type) {
    case axis2d_add_marks:
        return 1;
    case axis2d_main_marks:
        return 2;
    case axis2d_axis_line:
        return 3;
    default:
        return 0;
    }
}

// Label ranks: unknown 0, additional 1, main 2. A main label added before an additional one
// therefore ends up after it.
int text_rank(unsigned char type) {
    switch (type) {
    case axis2d_add_label:
        return 1;
    case axis2d_main_label:
        return 2;
    default:
        return 0;
    }
}

// Shrinks or grows an owning list; new places get elements with the defaults.
template <class Elem> void resize_items(std::vector<std::unique_ptr<Elem>>& items, int n) {
    // A negative count empties the list instead of wrapping to a huge size_t.
    const size_t size = n > 0 ? static_cast<size_t>(n) : 0;
    const size_t old_size = items.size();
    items.resize(size);
    // Only the new places are filled, so kept elements stay unchanged. Shrinking frees the dropped
    // elements.
    for (size_t i = old_size; i < size; ++i) {
        items[i].reset(new Elem());
    }
}

// Stable, so that elements of one rank keep the order of adding (the lines
// of one kind and the labels of one axis stay in drawing order).
template <class Elem, class Rank>
void sort_items(std::vector<std::unique_ptr<Elem>>& items, Rank rank) {
    std::stable_sort(items.begin(), items.end(),
                     [rank](const std::unique_ptr<Elem>& a, const std::unique_ptr<Elem>& b) {
                         return rank(a->type()) < rank(b->type());
                     });
}

} // namespace

Tko_axis2d_geom_elem::Tko_axis2d_geom_elem() : f_type(0), f_object(new Tko_op2d()) {}

Tko_axis2d_geom_elem::~Tko_axis2d_geom_elem() {}

void Tko_axis2d_geom_elem::assign(const Tko_axis2d_geom_elem& other) {
    f_type = other.f_type;
    // The geometry is copied into this element's own object, so the source may be freed
    // afterwards.
    f_object->assign(*other.f_object);
}

void Tko_axis2d_text_elem::assign(const Tko_axis2d_text_elem& other) {
    f_type = other.f_type;
    f_text = other.f_text;
    f_anchor = other.f_anchor;
    f_height = other.f_height;
}

Tko_axis2d_geom_elems::~Tko_axis2d_geom_elems() {
    clear();
}

Tko_axis2d_geom_elem* Tko_axis2d_geom_elems::add_elem() {
    f_items.push_back(std::unique_ptr<Tko_axis2d_geom_elem>(new Tko_axis2d_geom_elem()));
    return f_items.back().get();
}

void Tko_axis2d_geom_elems::clear() {
    f_items.clear();
}

void Tko_axis2d_geom_elems::resize(int n) {
    resize_items(f_items, n);
}

void Tko_axis2d_geom_elems::append_elems(const Tko_axis2d_geom_elems& other) {
    const int first = count();
    const int added = other.count(); // read before growing: other may be this list
    // Growing first fills the new places with default elements, which the loop then overwrites.
    // For example, with 3 held and 2 added, places 3 and 4 take copies of the other list's places
    // 0 and 1.
    resize(first + added);
    for (int i = 0; i < added; ++i) {
        item(first + i)->assign(*other.item(i));
    }
}

void Tko_axis2d_geom_elems::sort_by_type() {
    sort_items(f_items, geom_rank);
}

Tko_axis2d_text_elems::~Tko_axis2d_text_elems() {
    clear();
}

Tko_axis2d_text_elem* Tko_axis2d_text_elems::add_elem() {
    f_items.push_back(std::unique_ptr<Tko_axis2d_text_elem>(new Tko_axis2d_text_elem()));
    return f_items.back().get();
}

void Tko_axis2d_text_elems::clear() {
    f_items.clear();
}

void Tko_axis2d_text_elems::resize(int n) {
    resize_items(f_items, n);
}

void Tko_axis2d_text_elems::append_elems(const Tko_axis2d_text_elems& other) {
    const int first = count();
    const int added = other.count();
    resize(first + added);
    for (int i = 0; i < added; ++i) {
        item(first + i)->assign(*other.item(i));
    }
}

void Tko_axis2d_text_elems::sort_by_type() {
    sort_items(f_items, text_rank);
}
