#pragma once
// Expected refusals of the writing store operations. They are results, never errors, and a
// refused operation has written nothing.

#include <QString>

namespace vorna {

enum class Reason {
    None,
    SlugTaken,
    InvalidPhone,
    InvalidNationalId,
    NationalIdTaken,
    PhoneTaken,
    SlotTaken,
    NotFound,
    NotMovable,
    InvalidTransition,
    NotOpen,
    AlreadyPaid,
    TooEarly,
};

// The stored/logged text of a reason ("slot_taken", ...); empty for Reason::None.
QString reasonText(Reason reason);

struct OpResult {
    bool ok = true;
    Reason reason = Reason::None;

    static OpResult success() { return {}; }
    static OpResult refused(Reason r) { return {false, r}; }
};

} // namespace vorna
