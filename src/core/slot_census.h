// The wiring census.  The program is put together through slots (mostly
// std::function members of small structs) that the start-up fills; a slot
// nobody fills is a feature that silently does nothing.  Every slot struct
// the start-up fills therefore says, in one member template next to its
// members, which of its slots the running program needs and which a build
// or a state of the run may go without, and when:
//
//     template <class Census>
//     void describe(Census& c) const {
//         c.required("show_and_raise", show_and_raise);
//         c.may_lack("tray", tray, "no tray on the desktop yet");
//         c.part("dictation", dictation);  // a struct inside, read the same way
//     }
//
// Empty never means "use the default": the program gives what it always
// has, so a slot is either required or one a build or a run may truly lack.
//
// A `Census` reads such structs and remembers every required slot it found
// empty as "Struct.slot", and every slot the run goes without as "Struct.slot
// (when)".  Reading costs one test per slot and makes no text unless a slot
// is empty.  `note` reads a struct at the moment it is
// handed over (what an object keeps by value cannot change afterwards);
// the start-up reads the parts that live on at the end and reports both
// (app/wiring_census.h).  A Census is one thread's; `note` may be called
// from any thread, and a struct noted again adds only the names it did
// not have yet.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::wiring {

// Whether a slot holds a filling.
template <class Sig>
bool filled(const std::function<Sig>& slot) {
    return static_cast<bool>(slot);
}
template <class T>
bool filled(T* slot) {
    return slot != nullptr;
}
template <class T>
bool filled(const std::shared_ptr<T>& slot) {
    return static_cast<bool>(slot);
}
// Anything else that says by itself whether it holds something (QPointer,
// std::optional, an interface pointer wrapper).
template <class T>
bool filled(const T& slot) {
    return static_cast<bool>(slot);
}

class Census {
public:
    // Reads one struct under its name.
    template <class T>
    void read(std::string_view owner, const T& parts) {
        const std::string outer = std::move(owner_);
        owner_ = std::string(owner);
        ++parts_;
        parts.describe(*this);
        owner_ = outer;
    }

    // A slot the running program needs: empty is a fault.
    template <class S>
    void required(const char* name, const S& slot) {
        ++slots_;
        if (!filled(slot)) empty_.push_back(owner_ + "." + name);
    }
    // A slot a build or a state of the run may go without (the embedded
    // model engine, agent access, a tray): empty is no fault.  `lacked`
    // says when it is empty.
    template <class S>
    void may_lack(const char* name, const S& slot, const char* lacked) {
        ++slots_;
        if (!filled(slot)) lacking_.push_back(owner_ + "." + name + " (" + lacked + ")");
    }
    // A struct inside this one, read with its member's name.
    template <class T>
    void part(const char* name, const T& inner) {
        const std::string outer = owner_;
        owner_ = outer + "." + name;
        inner.describe(*this);
        owner_ = outer;
    }

    // Every required slot found empty, as "Struct.slot", in reading order.
    const std::vector<std::string>& empty() const { return empty_; }
    // Every slot it may lack found empty, as "Struct.slot (when)".
    const std::vector<std::string>& lacking() const { return lacking_; }
    int slot_count() const { return slots_; }
    int part_count() const { return parts_; }
    // Takes over what another census found (the hand-overs, after the
    // parts that live on).
    void add(const Census& other);
    // The same, less the names `seen` has already (which it then holds).
    void add_new(const Census& other, std::set<std::string>& seen);

private:
    std::string owner_;
    std::vector<std::string> empty_;
    std::vector<std::string> lacking_;
    int slots_ = 0;
    int parts_ = 0;
};

// The hand-overs of this run: what `note` read, and the time it took.
Census noted();
long long noted_nanoseconds();
// Takes over what one hand-over's census found, with the time it took.
void add_noted(const Census& read, long long ns);

// Tests: forgets every hand-over.
void forget_noted();

// Reads a struct as it is handed over to the object that keeps it.
template <class T>
void note(std::string_view owner, const T& parts) {
    const auto start = std::chrono::steady_clock::now();
    Census read;
    read.read(owner, parts);
    add_noted(read,
              std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace orvane::wiring
