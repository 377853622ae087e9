/*
 * Keeps the crossing list in boxes that the list owns. Sorting moves only the boxes. unique then
 * copies the kept crossings forward and frees the rest.
 */
#include "core/prfcrs2d.h"

#include <algorithm>
#include <cmath>

bool distance_less(const Tko_prfcrs2d& a, const Tko_prfcrs2d& b) {
    const double da = a.distance();
    const double db = b.distance();
    // For 3 and NaN this gives true, for NaN and 3 false, and for two NaNs false.
    return da < db || (!std::isnan(da) && std::isnan(db));
}

void Tko_prfcrs2d_vec::clear() {
    // Swapping with an empty vector frees the boxes and the capacity too.
    std::vector<std::unique_ptr<Tko_prfcrs2d>>().swap(f_items);
}

void Tko_prfcrs2d_vec::resize(unsigned n) {
    if (n <= count()) {
        f_items.resize(n);
        return;
    }
    while (count() < n) {
        f_items.push_back(std::make_unique<Tko_prfcrs2d>());
    }
}

Tko_prfcrs2d* Tko_prfcrs2d_vec::add() {
    f_items.push_back(std::make_unique<Tko_prfcrs2d>());
    return f_items.back().get();
}

void Tko_prfcrs2d_vec::sort() {
    std::sort(f_items.begin(), f_items.end(),
              [](const std::unique_ptr<Tko_prfcrs2d>& a, const std::unique_ptr<Tko_prfcrs2d>& b) {
                  return distance_less(*a, *b);
              });
}

void Tko_prfcrs2d_vec::unique() {
    if (f_items.empty()) {
        return;
    }
    unsigned kept = 1;
    double remembered = f_items[0]->distance();
    for (unsigned i = 1; i < count(); ++i) {
        const double d = f_items[i]->distance();
        // Each distance is compared with the last kept one. A NaN never equals anything, so every
        // NaN is kept.
        if (d != remembered) {
            f_items[kept]->assign(*f_items[i]);
            ++kept;
            remembered = d;
        }
    }
    resize(kept);
}
