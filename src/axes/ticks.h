// Tick steps and the ticks of one axis: main ticks at whole multiples of a
// step chosen for the value range, additional ticks between them, each with
// its value and its position along the axis in map units.
#ifndef KO_AXES_TICKS_H
#define KO_AXES_TICKS_H

#include <memory>
#include <vector>

class Tko_tick {
public:
    Tko_tick() : f_main(0), f_value(0.0), f_position(0.0) {}

    unsigned char main() const { return f_main; }
    void set_main(unsigned char main) { f_main = main; }
    double value() const { return f_value; }
    void set_value(double value) { f_value = value; }
    double position() const { return f_position; }
    void set_position(double position) { f_position = position; }

private:
    unsigned char f_main; // 1 main tick, 0 additional tick
    double f_value;
    double f_position;
};

// An owning list of ticks in the order made: all main ticks in rising order
// of value, then all additional ticks in rising order of value.
class Tko_ticks {
public:
    Tko_ticks() {}
    ~Tko_ticks();
    Tko_ticks(const Tko_ticks&) = delete;
    Tko_ticks& operator=(const Tko_ticks&) = delete;

    // Appends a tick with the defaults and gives it for filling.
    Tko_tick* add_tick();
    int count() const { return static_cast<int>(f_items.size()); }
    // No bounds check: callers keep the index below count().
    Tko_tick* item(int index) const { return f_items[static_cast<size_t>(index)].get(); }
    void clear();

    // A step (multiplier 5, 2, 1, 0.5, 0.2, 0.1 or 0.05 times a power of ten)
    // that divides `range` into about n intervals; 0 when range is 1e-6 or
    // less, or not a finite number.
    static double tick_step(double range, int n);

    // Replaces the ticks by the main and additional ticks of the values
    // between val_a (at position pos_a) and val_b (at position pos_b).
    void make_ticks(double pos_a, double pos_b, double val_a, double val_b, int n, int nsub);

private:
    void add_main_ticks(double lo, double hi, double start, double step, double a, double scale);
    void add_sub_ticks(double lo, double hi, double start, double step, int nsub, double a,
                       double scale);

    std::vector<std::unique_ptr<Tko_tick>> f_items;
};

#endif
