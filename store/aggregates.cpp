#include "aggregates.h"

#include "appointmentops.h"
#include "businessops.h"
#include "domain/businesstime.h"

#include <exception>
#include <future>
#include <utility>

namespace vorna {

namespace {

// Starts one read on its own thread; its failure stays in the future until get(). Stands in for
// the store's shared parallel-read helper.
template <typename Work>
auto startRead(Work work)
{
    return std::async(std::launch::async, std::move(work));
}

} // namespace

AgendaDay loadAgendaDay(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day,
                        Instant now)
{
    // The station's closures are the business's; it must exist before they can be asked for.
    const Resource station = ensureAgendaResource(*db, uid, now);
    const DayRange range = dayRange(day);

    auto appointments = startRead([db, uid, range] { return listAppointments(*db, uid, range); });
    auto closures = startRead([db, uid, range, id = station.id] { return listTimeOff(*db, uid, range, id); });
    auto staff = startRead([db, uid] { return listStaff(*db, uid); });

    // Every read is waited for before the first failure is raised, so no read outlives the call.
    std::exception_ptr failure;
    const auto take = [&failure](auto &future) {
        using T = decltype(future.get());
        try {
            return future.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            return T();
        }
    };
    AgendaDay data;
    data.day = day;
    data.items = take(appointments);
    data.timeOff = take(closures);
    const QList<Resource> people = take(staff);
    if (failure)
        std::rethrow_exception(failure);

    qsizetype persons = 0;
    for (const Resource &r : people) {
        if (r.kind == QLatin1String("person"))
            ++persons;
    }
    data.byBarber = persons > 1;
    return data;
}

} // namespace vorna
