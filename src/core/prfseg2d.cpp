/*
 * Stretches are owned by the list through boxes. merge_inside builds the merged list apart from
 * the original and then copies it back with assign.
 */
#include "core/prfseg2d.h"

void Tko_prfseg2d_vec::clear() {
    std::vector<std::unique_ptr<Tko_prfseg2d>>().swap(f_items);
}

void Tko_prfseg2d_vec::assign(const Tko_prfseg2d_vec& other) {
    const unsigned n = other.count();
    resize(n);
    for (unsigned i = 0; i < n; ++i) {
        f_items[i]->assign(*other.item(i));
    }
}

void Tko_prfseg2d_vec::resize(unsigned n) {
    if (n <= count()) {
        f_items.resize(n);
        return;
    }
    while (count() < n) {
        f_items.push_back(std::make_unique<Tko_prfseg2d>());
    }
}

Tko_prfseg2d* Tko_prfseg2d_vec::add() {
    f_items.push_back(std::make_unique<Tko_prfseg2d>());
    return f_items.back().get();
}

void Tko_prfseg2d_vec::merge_inside() {
    std::unique_ptr<Tko_prfseg2d_vec> merged(new Tko_prfseg2d_vec());
    Tko_prfseg2d* previous = nullptr;
    for (const auto& stretch : f_items) {
        if (!stretch->inside()) {
            continue;
        }
        // For example, inside stretches (0,1), (1,2) and (3,4) become (0,2) and (3,4).
        if (previous != nullptr && previous->second() == stretch->first()) {
            previous->set_second(stretch->second());
        } else {
            // The boxed stretch does not move when the merged list grows, so `previous` stays
            // valid.
            previous = merged->add();
            previous->assign(*stretch);
        }
    }
    assign(*merged);
}
