/*
 * Maps each refusal Reason to the fixed lowercase text that is stored and logged for it, with an
 * empty text for Reason::None.
 */
#include "results.h"

namespace vorna {

QString reasonText(Reason reason)
{
    switch (reason) {
    case Reason::None: return QString();
    case Reason::SlugTaken: return QStringLiteral("slug_taken");
    case Reason::InvalidPhone: return QStringLiteral("invalid_phone");
    case Reason::InvalidNationalId: return QStringLiteral("invalid_national_id");
    case Reason::NationalIdTaken: return QStringLiteral("national_id_taken");
    case Reason::PhoneTaken: return QStringLiteral("phone_taken");
    case Reason::SlotTaken: return QStringLiteral("slot_taken");
    case Reason::NotFound: return QStringLiteral("not_found");
    case Reason::NotMovable: return QStringLiteral("not_movable");
    case Reason::InvalidTransition: return QStringLiteral("invalid_transition");
    case Reason::NotOpen: return QStringLiteral("not_open");
    case Reason::AlreadyPaid: return QStringLiteral("already_paid");
    case Reason::TooEarly: return QStringLiteral("too_early");
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer;
    // it reads as empty, the same as Reason::None.
    return QString();
}

} // namespace vorna
