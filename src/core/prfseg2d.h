// Stretches of the section line between two neighbouring crossings, and their list.
#ifndef KO_CORE_PRFSEG2D_H
#define KO_CORE_PRFSEG2D_H

#include <memory>
#include <vector>

// One stretch: the indexes of the crossings that open and close it, and whether
// it lies inside the polygon object.
class Tko_prfseg2d {
public:
    Tko_prfseg2d() : f_first(0), f_second(0), f_inside(false) {}
    ~Tko_prfseg2d() {}

    void assign(const Tko_prfseg2d& other) {
        f_first = other.f_first;
        f_second = other.f_second;
        f_inside = other.f_inside;
    }

    int first() const { return f_first; }
    void set_first(int i) { f_first = i; }
    int second() const { return f_second; }
    void set_second(int i) { f_second = i; }
    bool inside() const { return f_inside; }
    void set_inside(bool b) { f_inside = b; }

private:
    int f_first;
    int f_second;
    bool f_inside;
};

// The list owns its stretches. No operation tests an index.
class Tko_prfseg2d_vec {
public:
    Tko_prfseg2d_vec() {}
    ~Tko_prfseg2d_vec() {}
    Tko_prfseg2d_vec(const Tko_prfseg2d_vec&) = delete;
    Tko_prfseg2d_vec& operator=(const Tko_prfseg2d_vec&) = delete;

    void clear();
    void assign(const Tko_prfseg2d_vec& other);
    unsigned count() const { return static_cast<unsigned>(f_items.size()); }
    void resize(unsigned n);
    Tko_prfseg2d* item(unsigned i) { return f_items[i].get(); }
    const Tko_prfseg2d* item(unsigned i) const { return f_items[i].get(); }
    Tko_prfseg2d* add();
    // Drops the stretches that are not inside and joins every run of inside
    // stretches that follow each other (second of one = first of the next).
    void merge_inside();

private:
    std::vector<std::unique_ptr<Tko_prfseg2d>> f_items;
};

#endif
