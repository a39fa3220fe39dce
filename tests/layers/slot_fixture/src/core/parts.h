// A small tree for scripts/check-slot-census: two structs it must fail,
// a stale line of the values file, and the shapes it must let pass.
#pragma once

#include <functional>

using Ring = std::function<void()>;

// Fails: slots and neither a describe() nor a line in the values file.
struct Unseen {
    std::function<void()> open;
    Ring ring;  // an alias of std::function is a slot too
};

// Fails: its describe() leaves `close` out.
struct HalfSeen {
    std::function<void()> open;
    std::function<void()> close;

    template <class Census>
    void describe(Census& c) const {
        c.required("open", open);
    }
};

// Passes: every slot named.
struct Seen {
    std::function<void()> open;
    Ring ring;
    int* store = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("open", open);
        c.may_lack("ring", ring, "no bell here");
    }
};

// Passes: a value one call fills, on the list.
struct Options {
    std::function<void()> on_done;
};

// Passes: a class's own state, and methods that answer a function.
class Keeper {
public:
    std::function<void()> make_one() const;
    static std::function<void()> shared;

private:
    std::function<void()> kept_;
};
