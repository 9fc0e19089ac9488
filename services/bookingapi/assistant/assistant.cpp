/*
 * Answers one turn of the booking chat for a shop. answer() rejects a shop with no valid clock, no
 * services or no barbers. Otherwise a Conversation reads the turns with understand() and walks
 * from that request to either a question with quick replies or a Proposal for one start. Agenda
 * caches each day's barber availability from the DayLoader, so a reply loads any day at most once,
 * and it limits days to today through the booking horizon. Quick replies follow the text on an
 * "OPCIONES:" line, separated by " | ".
 */
#include "assistant.h"

#include "understanding.h"

#include "domain/businesstime.h"
#include "domain/identity.h"

#include <QHash>

#include <algorithm>

namespace vorna::assistant {
namespace {

// Most replies that add their own buttons ("Otro día", "Cualquiera") list timesOffered - 1 times
// or maxQuickReplies - 1 names, so the total stays within maxQuickReplies.
constexpr int maxQuickReplies = 5;
constexpr int timesOffered = 4;

// A candidate start. Sorting orders by instant first, then by barber index, so at any time the
// first entry is the barber listed first in the shop.
struct Start {
    Instant at;
    int barber = 0; // index in Shop::barbers
};

QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// "a las 3:00 p. m.", but "a la 1:15 p. m."
QString atTime(Instant at)
{
    // Only labels beginning with "1:" take the singular article. "10:30 a. m." does not start with
    // "1:", so it gets "a las 10:30 a. m.".
    const QString label = timeLabel(at);
    return (label.startsWith(QStringLiteral("1:")) ? QStringLiteral("a la ") : QStringLiteral("a las ")) + label;
}

QString spokenList(const QStringList &items)
{
    // An empty list gives an empty string and one item is returned alone; ["corte", "barba",
    // "cejas"] becomes "corte, barba y cejas".
    if (items.size() <= 1)
        return items.value(0);
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") + items.last();
}

// Time labels already end in a period ("9:00 a. m."), so a sentence ending in one gets no other.
QString sentence(const QString &text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

QString withOptions(const QString &text, const QStringList &options)
{
    // "|" is replaced by "/" because it separates options, and line breaks by spaces because one
    // would end the OPCIONES line. Options left empty or repeated after simplifying are dropped,
    // and at most five are kept.
    QStringList kept;
    for (QString option : options) {
        option.replace(u'|', u'/').replace(u'\n', u' ').replace(u'\r', u' ');
        option = option.simplified();
        if (!option.isEmpty() && !kept.contains(option))
            kept << option;
        if (kept.size() == maxQuickReplies)
            break;
    }
    if (kept.isEmpty())
        return text;
    return text + QStringLiteral("\nOPCIONES: ") + kept.join(QStringLiteral(" | "));
}

// The barbers' bookable starts, day by day, each day loaded at most once per answer.
class Agenda {
public:
    Agenda(const Shop &shop, const DayLoader &loadDay) : m_shop(shop), m_loadDay(loadDay)
    {
        // The last bookable day is bookingHorizonDays after today. bookable() compares day keys as
        // strings against these two bounds.
        m_today = todayKey(shop.now);
        m_lastDay = addDays(m_today, bookingHorizonDays);
    }

    const QString &today() const { return m_today; }
    const QString &lastDay() const { return m_lastDay; }
    bool bookable(const QString &dayKey) const { return dayKey >= m_today && dayKey <= m_lastDay; }

    // Every start of that day at which the barber (or any barber when barberId is empty) fits
    // for the minutes; by time, then in barber order.
    QList<Start> starts(const QString &dayKey, int minutes, const QString &barberId)
    {
        QList<Start> found;
        // A day outside the horizon, or a non-positive length, returns nothing without loading the
        // day.
        if (!bookable(dayKey) || minutes <= 0)
            return found;
        const QList<BarberDay> &days = day(dayKey);
        const DayRange range = dayRange(dayKey);
        for (int b = 0; b < m_shop.barbers.size(); ++b) {
            const Barber &barber = m_shop.barbers[b];
            if (!barberId.isEmpty() && barber.id != barberId)
                continue;
            // Should the loader list a barber twice, every interval of every entry counts.
            QList<Interval> open;
            QList<Interval> busy;
            for (const BarberDay &d : days) {
                if (d.id == barber.id) {
                    open += d.day.open();
                    busy += d.day.busy();
                }
            }
            // Only starts inside the requested day's half-open range [start, end) are kept, even
            // if the loaded intervals reach past it.
            for (const Instant t : BookableDay::fromIntervals(open, busy).freeStarts(minutes, m_shop.now)) {
                if (!(t < range.start) && t < range.end)
                    found.append({t, b});
            }
        }
        // This order is what distinctTimes relies on to keep the first barber at each time.
        std::sort(found.begin(), found.end(), [](const Start &a, const Start &b) {
            return a.at != b.at ? a.at < b.at : a.barber < b.barber;
        });
        return found;
    }

    // The first days from `from` on, up to the horizon, on which something fits.
    QStringList daysWithRoom(const QString &from, int count, int minutes, const QString &barberId)
    {
        QStringList days;
        // The scan begins at the later of `from` and today. It stops once `count` days are found
        // or the last bookable day is passed. Each day it checks is loaded through starts() and
        // stays cached.
        for (QString key = std::max(from, m_today); key <= m_lastDay && days.size() < count; key = addDays(key, 1)) {
            if (!starts(key, minutes, barberId).isEmpty())
                days << key;
        }
        return days;
    }

private:
    // Loads a day on its first request and caches it. Without a loader, an empty list is cached,
    // so no barber has room that day.
    const QList<BarberDay> &day(const QString &key)
    {
        auto it = m_days.find(key);
        if (it == m_days.end())
            it = m_days.insert(key, m_loadDay ? m_loadDay(key) : QList<BarberDay>());
        return *it;
    }

    // Both are references: an Agenda must not outlive the shop or the loader it was built from.
    const Shop &m_shop;
    const DayLoader &m_loadDay;
    QString m_today;
    QString m_lastDay;
    QHash<QString, QList<BarberDay>> m_days;
};

// One start per time of day (the first barber in order), as the customer chooses a time.
QList<Start> distinctTimes(const QList<Start> &starts)
{
    QList<Start> times;
    // Needs input sorted by time. For starts [10:00 b0, 10:00 b2, 10:30 b1], it keeps 10:00 b0 and
    // 10:30 b1.
    for (const Start &s : starts) {
        if (times.isEmpty() || times.last().at != s.at)
            times.append(s);
    }
    return times;
}

// Up to `count` times closest to the target, in time order (nearestStarts).
QList<Start> nearest(const QList<Start> &times, Instant target, int count)
{
    QList<Instant> instants;
    for (const Start &s : times)
        instants.append(s.at);
    // Each instant nearestStarts picks is mapped back to the Start it came from in `times`.
    QList<Start> picked;
    for (const Instant at : nearestStarts(instants, target, count))
        picked.append(*std::find_if(times.begin(), times.end(), [at](const Start &s) { return s.at == at; }));
    return picked;
}

// Up to `count` times spread over the whole day, so the customer sees its range.
QList<Start> spread(const QList<Start> &times, int count)
{
    // Evenly spaced indices that include the first and last entries: for 10 times and count 3, i *
    // 9 / 2 gives indices 0, 4 and 9.
    if (times.size() <= count)
        return times;
    QList<Start> picked;
    for (int i = 0; i < count; ++i)
        picked.append(times[qsizetype(i) * (times.size() - 1) / (count - 1)]);
    return picked;
}

QStringList timeLabels(const QList<Start> &times)
{
    QStringList labels;
    for (const Start &s : times)
        labels << timeLabel(s.at);
    return labels;
}

int minuteOfDay(Instant t, const QString &dayKey)
{
    // Whole minutes since the day's start; msBetween is divided by 60000 and truncated.
    return int(msBetween(dayStart(dayKey), t) / 60000);
}

// After checks only the start, but Before needs the whole appointment done by the bound. With
// bound 900 (3:00 p. m.) and length 45, the latest start that fits is minute 855. Morning,
// Afternoon and Evening split the day at 12:00 and 18:00, and any other window accepts every
// start.
bool inWindow(Instant t, int length, const QString &dayKey, TimeWindow window, int bound)
{
    const int minute = minuteOfDay(t, dayKey);
    switch (window) {
    case TimeWindow::After:
        return minute >= bound;
    case TimeWindow::Before:
        return minute + length <= bound;
    case TimeWindow::Morning:
        return minute < 12 * 60;
    case TimeWindow::Afternoon:
        return minute >= 12 * 60 && minute < 18 * 60;
    case TimeWindow::Evening:
        return minute >= 18 * 60;
    default:
        return true;
    }
}

QString windowName(TimeWindow window, const QString &dayKey, int bound)
{
    switch (window) {
    case TimeWindow::After:
        // The bound is turned back into a clock label on that day, the way the customer wrote it.
        return QStringLiteral("después de las ") + timeLabel(dayStart(dayKey).plusMinutes(bound));
    case TimeWindow::Before:
        return QStringLiteral("antes de las ") + timeLabel(dayStart(dayKey).plusMinutes(bound));
    case TimeWindow::Morning:
        return QStringLiteral("en la mañana");
    case TimeWindow::Afternoon:
        return QStringLiteral("en la tarde");
    case TimeWindow::Evening:
        return QStringLiteral("en la noche");
    default:
        return {};
    }
}

class Conversation {
public:
    // Members are initialized in declaration order: m_shop, m_turns, m_agenda, then m_request,
    // which understand() computes here once. The shop, turns and loader are held by reference, so
    // a Conversation lives only within answer().
    Conversation(const Shop &shop, const QList<Turn> &turns, const DayLoader &loadDay)
        : m_shop(shop), m_turns(turns), m_agenda(shop, loadDay), m_request(understand(shop, turns))
    {
    }

    Answer reply()
    {
        // A question about who attends is answered first, before any service is looked at.
        if (m_request.asksForBarbers)
            return barbers();
        // Each requested service is looked up in the shop's list; its minutes and price are added
        // to the running totals.
        for (const QString &id : m_request.serviceIds) {
            const auto it = std::find_if(m_shop.services.begin(), m_shop.services.end(),
                                         [&](const ServiceItem &s) { return s.id == id; });
            m_services.append(*it);
            // Bounded so that no stored value, however wrong, overflows the sums.
            m_minutes += std::clamp<qint64>(it->minutes, 0, 24 * 60);
            m_cents += std::clamp<qint64>(it->priceCents, 0, qint64(1) << 40);
        }
        if (m_services.isEmpty())
            return askService();
        // A total over maxDurationMinutes gets no search. The customer is shown the sum and the
        // limit, and the services are offered to pick one.
        if (m_minutes > maxDurationMinutes) {
            return {withOptions(QStringLiteral("Eso suma %1 y en línea puedo apartar hasta %2 por cita. "
                                               "¿Qué te quieres hacer primero?")
                                    .arg(durationLabel(int(m_minutes)), durationLabel(maxDurationMinutes)),
                                serviceNames()),
                    {}};
        }
        // A service without a set length still takes a place in the agenda.
        m_length = int(std::max<qint64>(m_minutes, 15));
        // With no day named, asking for the soonest goes straight to the earliest room. A day
        // problem always asks for a day, even when the soonest was asked for.
        if (m_request.dayProblem != DayProblem::None || m_request.dayKey.isEmpty()) {
            if (m_request.dayProblem == DayProblem::None && m_request.window == TimeWindow::Soonest)
                return soonest();
            return askDay();
        }
        return onDay(m_request.dayKey);
    }

private:
    // Service names are joined as a spoken list, then cut to maxDescriptionLength characters.
    QString description() const
    {
        QStringList names;
        for (const ServiceItem &s : m_services) {
            QString name = s.name.simplified();
            // Later names read inside the sentence: "Corte y barba", but "Corte y VIP".
            if (!names.isEmpty() && name.size() > 1 && name[0].isUpper() && name[1].isLower())
                name[0] = name[0].toLower();
            names << name;
        }
        return spokenList(names).left(maxDescriptionLength);
    }

    // The description inside a sentence: "para corte y barba".
    QString describedInSentence() const
    {
        QString text = description();
        if (text.size() > 1 && text[0].isUpper() && text[1].isLower())
            text[0] = text[0].toLower();
        return text;
    }

    QString barberName(const QString &id) const
    {
        for (const Barber &b : m_shop.barbers) {
            if (b.id == id)
                return b.name;
        }
        return {};
    }

    QString withBarber() const
    {
        return m_request.barberId.isEmpty() ? QString() : QStringLiteral(" con ") + barberName(m_request.barberId);
    }

    QStringList serviceNames() const
    {
        QStringList names;
        for (const ServiceItem &s : m_shop.services)
            names << s.name;
        return names;
    }

    QStringList dayChoices() const
    {
        // "Hoy", "Mañana", the capitalized first word of the day labels two and three days ahead,
        // and "Lo más pronto": five choices, exactly maxQuickReplies.
        QStringList choices = {QStringLiteral("Hoy"), QStringLiteral("Mañana")};
        for (int ahead = 2; ahead <= 3; ++ahead)
            choices << capitalized(dayLabel(addDays(m_agenda.today(), ahead)).section(u' ', 0, 0));
        choices << QStringLiteral("Lo más pronto");
        return choices;
    }

    bool customerWroteSomething() const
    {
        // Only the customer's latest turn counts; if there is no user turn at all, the answer is
        // false.
        for (auto it = m_turns.rbegin(); it != m_turns.rend(); ++it) {
            if (it->role == u"user")
                return !it->text.trimmed().isEmpty();
        }
        return false;
    }

    Answer askService() const
    {
        QString text;
        // The branches are checked in order, so a greeting only produces the greeting text when
        // nothing was named in the last turn.
        if (m_request.greeted && !m_request.namedInLastTurn)
            text = QStringLiteral("¡Hola! ¿Qué te quieres hacer? Dime el servicio y para cuándo.");
        else if (m_request.namedInLastTurn)
            text = QStringLiteral("¡Claro! ¿Cuál de nuestros servicios te quieres hacer?");
        else if (customerWroteSomething() && m_request.reply == Reply::None)
            text = QStringLiteral("Disculpa, no te entendí. ¿Qué te quieres hacer? Puedes escribirme, por ejemplo, "
                                  "«corte mañana a las 3».");
        else
            text = QStringLiteral("¿Qué te quieres hacer? Dime el servicio y para cuándo.");
        return {withOptions(text, serviceNames()), {}};
    }

    Answer askDay() const
    {
        QString text;
        // The None case is reached when no day was given and the soonest was not asked for.
        switch (m_request.dayProblem) {
        case DayProblem::NoSuchDate:
            text = QStringLiteral("Esa fecha no existe en el calendario. ¿Qué día te queda bien?");
            break;
        case DayProblem::OutOfHorizon:
            text = QStringLiteral("Puedo apartar desde hoy hasta el %1. ¿Qué día te queda bien?").arg(dayLabel(m_agenda.lastDay()));
            break;
        case DayProblem::None:
            text = QStringLiteral("%1%2, perfecto. ¿Qué día te queda bien?").arg(description(), withBarber());
            break;
        }
        return {withOptions(text, dayChoices()), {}};
    }

    Answer noRoomAtAll()
    {
        QString text = QStringLiteral("No me queda espacio para %1%2 de aquí al %3. Llama al negocio y te ayudan.")
                           .arg(describedInSentence(), withBarber(), dayLabel(m_agenda.lastDay()));
        QStringList options;
        // This is reached only when no day up to the horizon has room. If the customer asked for
        // one barber and someone else has room on some day, the reply asks about another person.
        // It offers up to four such names plus "Cualquiera". Otherwise it only suggests calling
        // and gives no options.
        if (!m_request.barberId.isEmpty() && !m_agenda.daysWithRoom(m_agenda.today(), 1, m_length, {}).isEmpty()) {
            text = QStringLiteral("No me queda espacio para %1%2 de aquí al %3. ¿Te atiende otra persona?")
                       .arg(describedInSentence(), withBarber(), dayLabel(m_agenda.lastDay()));
            options << otherBarbers([&](const Barber &b) {
                return !m_agenda.daysWithRoom(m_agenda.today(), 1, m_length, b.id).isEmpty();
            }, maxQuickReplies - 1) << QStringLiteral("Cualquiera");
        }
        return {withOptions(text, options), {}};
    }

    // The names of the barbers other than the one asked for that `hasRoom`, in page order.
    template <class HasRoom>
    QStringList otherBarbers(HasRoom hasRoom, int count) const
    {
        // The count is checked before hasRoom, so once the list is full, no more availability is
        // searched.
        QStringList names;
        for (const Barber &b : m_shop.barbers) {
            if (names.size() < count && b.id != m_request.barberId && hasRoom(b))
                names << b.name;
        }
        return names;
    }

    // Who attends, offered as quick replies.
    Answer barbers() const
    {
        QStringList names;
        for (const Barber &b : m_shop.barbers)
            names << b.name;
        // With one barber there is nothing to choose, so the services are offered instead. With
        // several, up to four names plus "Cualquiera" make five replies.
        const QString text = names.size() == 1
                                 ? QStringLiteral("Te atiende %1. ¿Qué te quieres hacer?").arg(names.first())
                                 : QStringLiteral("Te pueden atender %1. ¿Con quién quieres tu cita?").arg(spokenList(names));
        return {withOptions(text, names.size() == 1 ? serviceNames()
                                                    : names.mid(0, maxQuickReplies - 1) << QStringLiteral("Cualquiera")),
                {}};
    }

    Answer soonest()
    {
        // This is the first day with room from today. Its first start is the earliest time on that
        // day, with the first barber in order.
        const QStringList days = m_agenda.daysWithRoom(m_agenda.today(), 1, m_length, m_request.barberId);
        if (days.isEmpty())
            return noRoomAtAll();
        return propose(m_agenda.starts(days.first(), m_length, m_request.barberId).first(), days.first());
    }

    Answer onDay(const QString &day)
    {
        // A day with no fitting start moves on to suggesting the next days with room.
        const QList<Start> starts = m_agenda.starts(day, m_length, m_request.barberId);
        if (starts.isEmpty())
            return fullDay(day);
        const QList<Start> times = distinctTimes(starts);

        // An exact start at the asked time is taken. Otherwise the three closest times are
        // offered, plus "Otro día" and, when a barber was named, "Cualquiera". The text says the
        // time has passed when it lies before now, and that there is no room otherwise.
        if (m_request.minuteOfDay >= 0) {
            const Instant wanted = dayStart(day).plusMinutes(m_request.minuteOfDay);
            const auto exact = std::find_if(starts.begin(), starts.end(), [&](const Start &s) { return s.at == wanted; });
            if (exact != starts.end())
                return chosen(*exact, day, times);
            const QList<Start> near = nearest(times, wanted, timesOffered - 1);
            const QString why = wanted < m_shop.now ? QStringLiteral("ya pasó")
                                                    : QStringLiteral("no me queda espacio") + withBarber();
            QString text = QStringLiteral("El %1 %2 %3. Lo más cercano que tengo: %4 ¿Cuál te sirve?")
                               .arg(dayLabel(day), atTime(wanted), why, sentence(spokenList(timeLabels(near))));
            QStringList options = timeLabels(near);
            options << QStringLiteral("Otro día");
            if (!m_request.barberId.isEmpty())
                options << QStringLiteral("Cualquiera");
            return {withOptions(text, options), {}};
        }

        const TimeWindow window = m_request.window;
        if (window == TimeWindow::Morning || window == TimeWindow::Afternoon || window == TimeWindow::Evening
            || window == TimeWindow::After || window == TimeWindow::Before) {
            const auto fits = [&](const Start &s) { return inWindow(s.at, m_length, day, window, m_request.windowMinute); };
            // "Antes de las 3" takes the start closest to 3 that is done by then, as "después"
            // takes the first one from then on.
            if (window == TimeWindow::Before) {
                // A reverse scan finds the latest fitting time, but it lands on the last barber at
                // that time. The forward search that follows picks the first barber at the same
                // instant.
                const auto last = std::find_if(starts.rbegin(), starts.rend(), fits);
                if (last != starts.rend()) {
                    // At that time, the first barber in order, as everywhere else.
                    const Instant at = last->at;
                    return chosen(*std::find_if(starts.begin(), starts.end(), [&](const Start &s) { return s.at == at; }),
                                  day, times);
                }
            } else if (const auto first = std::find_if(starts.begin(), starts.end(), fits); first != starts.end()) {
                return chosen(*first, day, times);
            }
            // When no start falls in the window, three times spread over the day are offered with
            // "Otro día".
            const QList<Start> offered = spread(times, timesOffered - 1);
            QString text = QStringLiteral("El %1 %2 no me queda espacio%3. Ese día tengo: %4 ¿Te sirve alguna?")
                               .arg(dayLabel(day), windowName(window, day, m_request.windowMinute), withBarber(),
                                    sentence(spokenList(timeLabels(offered))));
            return {withOptions(text, timeLabels(offered) << QStringLiteral("Otro día")), {}};
        }

        // Early and Soonest take the day's first start. A request with no time window gets four
        // spread times plus "Otro día".
        if (m_request.window == TimeWindow::Early || m_request.window == TimeWindow::Soonest)
            return chosen(starts.first(), day, times);

        const QList<Start> offered = spread(times, timesOffered);
        QString text = QStringLiteral("¿A qué hora te queda bien el %1? Tengo libre, por ejemplo: %2")
                           .arg(dayLabel(day), sentence(spokenList(timeLabels(offered))));
        return {withOptions(text, timeLabels(offered) << QStringLiteral("Otro día")), {}};
    }

    // The start the conversation points at; the customer may still ask for other options.
    Answer chosen(const Start &start, const QString &day, const QList<Start> &times)
    {
        // OtherTime, Later and Earlier mean the customer turned down the start pointed at. Only
        // those replies list alternatives, leaving out that time and, for Later or Earlier, any
        // time on the wrong side of it.
        const Reply reply = m_request.reply;
        if (reply != Reply::OtherTime && reply != Reply::Later && reply != Reply::Earlier)
            return propose(start, day);
        QList<Start> others;
        for (const Start &s : times) {
            if (s.at == start.at || (reply == Reply::Later && s.at < start.at)
                || (reply == Reply::Earlier && s.at > start.at))
                continue;
            others.append(s);
        }
        // When nothing else is left that day, the reply offers another day or the soonest opening.
        if (others.isEmpty()) {
            const QString text = QStringLiteral("El %1 no tengo otra hora%2%3. ¿Buscamos otro día?")
                                     .arg(dayLabel(day),
                                          reply == Reply::Later     ? QStringLiteral(" más tarde")
                                          : reply == Reply::Earlier ? QStringLiteral(" más temprano")
                                                                    : QString(),
                                          withBarber());
            return {withOptions(text, QStringList{QStringLiteral("Otro día"), QStringLiteral("Lo más pronto")}), {}};
        }
        // Up to four times closest to the start that was turned down.
        const QList<Start> near = nearest(others, start.at, timesOffered);
        const QString text = QStringLiteral("El %1 también tengo: %2 ¿Cuál te sirve?")
                                 .arg(dayLabel(day), sentence(spokenList(timeLabels(near))));
        return {withOptions(text, timeLabels(near) << QStringLiteral("Otro día")), {}};
    }

    Answer fullDay(const QString &day)
    {
        // Looks for up to three later days with room, starting the day after; if none exists, the
        // no-room reply is used.
        const QStringList next = m_agenda.daysWithRoom(addDays(day, 1), 3, m_length, m_request.barberId);
        if (next.isEmpty())
            return noRoomAtAll();
        QStringList labels;
        for (const QString &key : next)
            labels << dayLabel(key);
        const QString text = QStringLiteral("El %1 no me queda espacio para %2%3. Tengo espacio el %4. ¿Qué día te sirve?")
                                 .arg(dayLabel(day), describedInSentence(), withBarber(), spokenList(labels));
        QStringList options;
        for (const QString &label : labels)
            options << capitalized(label);
        // Day buttons use up some of the five replies, so fewer names fit. With three days, 5 - 3
        // - 1 leaves one other barber, then "Cualquiera".
        if (!m_request.barberId.isEmpty()) {
            // Someone else who has room that day, by name.
            options << otherBarbers([&](const Barber &b) { return !m_agenda.starts(day, m_length, b.id).isEmpty(); },
                                    maxQuickReplies - int(options.size()) - 1)
                    << QStringLiteral("Cualquiera");
        }
        return {withOptions(text, options), {}};
    }

    Answer propose(const Start &start, const QString &day)
    {
        // p.minutes is the clamped sum of the services, not m_length. A service with no set length
        // is proposed as 0 minutes, although the agenda was searched for 15.
        Proposal p;
        p.description = description();
        p.startsAt = start.at;
        p.resourceId = m_shop.barbers[start.barber].id;
        p.resourceName = m_shop.barbers[start.barber].name;
        p.minutes = int(m_minutes);
        p.totalCents = m_cents;
        for (const ServiceItem &s : m_services)
            p.serviceIds << s.id;
        // What the customer wrote goes with the booking, for the barber to read.
        p.details = customerWords(m_turns, maxDetailsLength);
        // The summary reads "description · duration · price", and both wordings of the offer end
        // with it.
        const QString summary = QStringLiteral("%1 · %2 · %3").arg(p.description, durationLabel(p.minutes), formatMoney(p.totalCents));
        // The proposal card under the chat takes the customer's details; "sí" only points there.
        const QString text = m_request.reply == Reply::Yes
                                 ? QStringLiteral("¡Perfecto! Pon tus datos abajo y te aparto el %1 %2 con %3. %4")
                                       .arg(dayLabel(day), atTime(start.at), p.resourceName, summary)
                                 : QStringLiteral("¿Te aparto el %1 %2 con %3? %4\n"
                                                  "Si te sirve, pon tus datos abajo y queda apartada.")
                                       .arg(dayLabel(day), atTime(start.at), p.resourceName, summary);
        return {text, p};
    }

    const Shop &m_shop;
    const QList<Turn> &m_turns;
    Agenda m_agenda;
    Request m_request;
    QList<ServiceItem> m_services;
    qint64 m_minutes = 0;
    qint64 m_cents = 0;
    int m_length = 15;
};

} // namespace

Answer answer(const Shop &shop, const QList<Turn> &turns, const DayLoader &loadDay)
{
    // Without a valid clock, no day can be placed, so the reply is a retry message and
    // understand() is never called.
    if (!shop.now.isValid())
        return {QStringLiteral("Ahora mismo no puedo revisar la agenda. Intenta de nuevo en un momento."), {}};
    // A shop with no services or no barbers gets a call-the-shop message, using its name or "este
    // negocio" when the name is empty.
    if (shop.services.isEmpty() || shop.barbers.isEmpty()) {
        return {QStringLiteral("Por ahora %1 no tiene citas para apartar en línea. Llama al negocio y te ayudan.")
                    .arg(shop.name.isEmpty() ? QStringLiteral("este negocio") : shop.name),
                {}};
    }
    // Only TimeTextError is turned into the retry message; any other exception leaves answer().
    try {
        return Conversation(shop, turns, loadDay).reply();
    } catch (const TimeTextError &) {
        // Only a malformed stored day or an instant outside the calendar gets here.
        return {QStringLiteral("Ahora mismo no puedo revisar la agenda. Intenta de nuevo en un momento."), {}};
    }
}

} // namespace vorna::assistant
