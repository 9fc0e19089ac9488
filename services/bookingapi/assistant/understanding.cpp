/*
 * Turns a stateless booking chat into one Request. TurnReader reads each customer turn into
 * TurnSlots by running a fixed order of pattern passes over folded, punctuation-free text. Each
 * pass blanks the stretch it recognised so later passes do not read it again, and records where
 * each slot was said so that the later words in a turn win. understand() applies those slots
 * oldest turn first, so each turn overrides only what it names, and it takes the reply, greeting
 * and barber question from the last customer turn alone. customerWords() separately gathers the
 * customer's own distinct messages for a booking's details, and every relative day is reckoned
 * from shop.now.
 */
#include "understanding.h"

#include "domain/businesstime.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace vorna::assistant {
namespace {

// Patterns are compiled once; matching a shared compiled pattern is read-only.
QRegularExpression compiled(const char *pattern)
{
    QRegularExpression re(QString::fromUtf8(pattern));
    re.optimize();
    return re;
}

// Both spellings of September are accepted; monthNumber maps whichever one matched.
const QString monthAlternatives = QStringLiteral(
    "enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|setiembre|octubre|noviembre|diciembre");

int monthNumber(const QString &name)
{
    static const QStringList months = {
        QStringLiteral("enero"), QStringLiteral("febrero"), QStringLiteral("marzo"), QStringLiteral("abril"),
        QStringLiteral("mayo"), QStringLiteral("junio"), QStringLiteral("julio"), QStringLiteral("agosto"),
        QStringLiteral("septiembre"), QStringLiteral("octubre"), QStringLiteral("noviembre"),
        QStringLiteral("diciembre")};
    if (name == u"setiembre")
        return 9;
    // An unknown name gives indexOf's -1 plus one, that is 0, the value setDate reads as no month
    // named.
    return int(months.indexOf(name)) + 1;
}

// Numbers said as words, "un" to "treinta".
QStringList numberWords()
{
    // The inDays pattern is built from this list and each match is looked up in numberOfWord, so
    // the two lists must hold the same words.
    return {QStringLiteral("un"), QStringLiteral("uno"), QStringLiteral("una"), QStringLiteral("dos"),
            QStringLiteral("tres"), QStringLiteral("cuatro"), QStringLiteral("cinco"), QStringLiteral("seis"),
            QStringLiteral("siete"), QStringLiteral("ocho"), QStringLiteral("nueve"), QStringLiteral("diez"),
            QStringLiteral("once"), QStringLiteral("doce"), QStringLiteral("trece"), QStringLiteral("catorce"),
            QStringLiteral("quince"), QStringLiteral("veinte"), QStringLiteral("treinta")};
}

int numberOfWord(const QString &word)
{
    static const QHash<QString, int> numbers = {
        {QStringLiteral("un"), 1},      {QStringLiteral("uno"), 1},     {QStringLiteral("una"), 1},
        {QStringLiteral("dos"), 2},     {QStringLiteral("tres"), 3},    {QStringLiteral("cuatro"), 4},
        {QStringLiteral("cinco"), 5},   {QStringLiteral("seis"), 6},    {QStringLiteral("siete"), 7},
        {QStringLiteral("ocho"), 8},    {QStringLiteral("nueve"), 9},   {QStringLiteral("diez"), 10},
        {QStringLiteral("once"), 11},   {QStringLiteral("doce"), 12},   {QStringLiteral("trece"), 13},
        {QStringLiteral("catorce"), 14}, {QStringLiteral("quince"), 15}, {QStringLiteral("veinte"), 20},
        {QStringLiteral("treinta"), 30}};
    // A word not in the table gives 0.
    return numbers.value(word, 0);
}

int weekdayNumber(const QString &name)
{
    static const QStringList days = {QStringLiteral("domingo"), QStringLiteral("lunes"), QStringLiteral("martes"),
                                     QStringLiteral("miercoles"), QStringLiteral("jueves"),
                                     QStringLiteral("viernes"), QStringLiteral("sabado")};
    // Sunday is 0 and Saturday 6; an unknown name gives -1.
    return int(days.indexOf(name));
}

// Replaces a recognised stretch with blanks so that later patterns do not read it again, while
// every other position stays where it was.
void blank(QString &text, const QRegularExpressionMatch &m)
{
    // Only the whole match is blanked. Keeping the length unchanged keeps later match positions
    // comparable with positions from earlier passes and with token positions.
    for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
        text[i] = u' ';
}

// A shop reads an hour said without a. m. or p. m. the way its day runs: 8 to 11 in the
// morning, 12 at noon, 1 to 7 in the afternoon; 13 to 23 are already on the 24-hour clock.
int shopHour(int hour, const QString &meridiem)
{
    // Worked values: "4" gives 16, "9" stays 9, "12" stays 12, "12 am" and "12 de la noche" give
    // 0, "8 de la noche" gives 20, and "0 pm" gives -1, as does any hour of 24 or more; setTime
    // rejects -1.
    if (hour > 23)
        return -1;
    // Without a meridiem only 1 to 7 move to the afternoon; 0 and 8 to 23 are taken as said.
    if (meridiem.isEmpty())
        return hour >= 1 && hour <= 7 ? hour + 12 : hour;
    if (hour > 12)
        return hour; // "15 pm": the 24-hour clock already says it
    // Midnight said as 0 only makes sense with a morning meridiem.
    if (hour == 0)
        return meridiem == u"am" || meridiem == u"manana" ? 0 : -1;
    if (meridiem == u"am" || meridiem == u"manana")
        return hour == 12 ? 0 : hour;
    // "12 de la noche" is midnight, while "12 pm" and "12 de la tarde" fall through to noon below.
    if (meridiem == u"noche" && hour == 12)
        return 0;
    return hour == 12 ? 12 : hour + 12;
}

bool sameWord(const QString &a, const QString &b)
{
    // For example, "corte" and "cortes" match, and so do "color" and "colores". The longer word
    // must be the shorter one plus exactly "s" or "es".
    if (a == b)
        return true;
    const QString &longer = a.size() > b.size() ? a : b;
    const QString &shorter = a.size() > b.size() ? b : a;
    return longer.startsWith(shorter)
           && (longer.size() - shorter.size() == 1 ? longer.endsWith(u's')
                                                    : longer.size() - shorter.size() == 2 && longer.endsWith(u"es"));
}

enum class Enye { Fold, Keep };

// Folds case and accents; Enye::Keep leaves the ñ, since "uñas" and "unas" are different words.
QString fold(const QString &text, Enye enye)
{
    // NFD splits each accented letter into its base letter and a combining mark, so dropping
    // non-spacing marks removes accents; "ñ" splits into "n" plus the combining tilde U+0303.
    const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
    QString folded;
    folded.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // With Keep, an "n" followed by the tilde is written back as "ñ" and the tilde is then
        // dropped as a mark, so Fold and Keep give strings of the same length.
        if (enye == Enye::Keep && c == u'n' && i + 1 < decomposed.size() && decomposed[i + 1] == QChar(0x0303))
            folded.append(QChar(0x00F1));
        else
            folded.append(c);
    }
    return folded;
}

// Customer text folded and stripped of punctuation, with "a. m." and "p. m." in every common
// spelling reduced to "am" and "pm". Colons and slashes stay: they belong to times and dates.
// Both spellings (with and without ñ) come out the same length, position for position.
QString cleanText(const QString &text, Enye enye = Enye::Fold)
{
    // This matches "a" or "p" not preceded by a letter, then optional spaces and dots, then "m":
    // "4 p. m." becomes "4 pm " and "4pm" becomes "4pm ". Both cleanings run the same replacement,
    // so they stay aligned with each other, though no longer with the raw text.
    static const QRegularExpression meridiem = compiled(R"((?<![a-z\x{00f1}])([ap])\s?\.?\s?m\b\.?)");
    QString folded = fold(text, enye);
    folded.replace(meridiem, QStringLiteral("\\1m "));
    // Newlines, tabs and punctuation all become spaces here, so tokens() only has to split on the
    // space character.
    for (QChar &c : folded) {
        if (!c.isLetterOrNumber() && c != u':' && c != u'/')
            c = u' ';
    }
    return folded;
}

struct Token {
    QString word;    // without ñ, as every pattern reads
    QString spelled; // with ñ where the customer typed it
    // This is the index of the token's first character in the cleaned text, the same coordinate
    // the pattern passes use.
    qsizetype position = 0;
};

// Splits on runs of spaces. clean and spelled must be the same length, since each token's spelled
// form is cut from spelled at clean's positions.
QList<Token> tokens(const QString &clean, const QString &spelled)
{
    QList<Token> list;
    qsizetype i = 0;
    while (i < clean.size()) {
        while (i < clean.size() && clean[i] == u' ')
            ++i;
        const qsizetype start = i;
        while (i < clean.size() && clean[i] != u' ')
            ++i;
        if (i > start)
            list.append({clean.mid(start, i - start), spelled.mid(start, i - start), start});
    }
    return list;
}

QList<Token> tokens(const QString &text)
{
    // With one text, spelled equals word, so sameServiceWord treats the customer as having typed
    // no ñ.
    return tokens(text, text);
}

QStringList words(const QString &clean)
{
    QStringList list;
    for (const Token &t : tokens(clean))
        list << t.word;
    return list;
}

// A word of a service name (spelled with its ñ) against a word the customer wrote. Without the
// ñ the words still match ("nino" for "niño"), except where that makes a common word: "unas"
// is not "uñas", "ano" is not "año".
bool sameServiceWord(const Token &said, const QString &nameWord)
{
    // These are common words that a name with ñ must not match when typed without the ñ, such as
    // "unas" against "uñas".
    static const QStringList commonWithoutEnye = {QStringLiteral("una"), QStringLiteral("unas"), QStringLiteral("uno"),
                                                  QStringLiteral("unos"), QStringLiteral("ano"), QStringLiteral("anos")};
    const bool nameHasEnye = nameWord.contains(QChar(0x00F1));
    // When the customer typed a ñ, the typed form is compared with the name. The plain form may
    // also match, but only a name without ñ. For example, "niño" said against "nino" matches
    // through the plain form.
    if (said.spelled != said.word)
        return sameWord(said.spelled, nameWord) || (!nameHasEnye && sameWord(said.word, nameWord));
    if (nameHasEnye && commonWithoutEnye.contains(said.word))
        return false;
    // The name's ñ is flattened, so "nino" typed without ñ still matches "niño"; "unas" against
    // "uñas" was already refused above.
    QString plain = nameWord;
    plain.replace(QChar(0x00F1), u'n');
    return sameWord(said.word, plain);
}


// One turn's findings; each slot records where in the text it was said, so that within a turn
// the later words win too.
struct TurnSlots {
    // Absent means no service was named in the turn; a value replaces or extends the request's
    // list in understand().
    std::optional<QStringList> services;
    QStringList removedServices;     // "sin barba"
    bool addServices = false;
    bool dayMentioned = false;
    // Each position is -1 until that slot is said; the setters keep the value said at the latest
    // position.
    qsizetype dayPosition = -1;
    QString dayKey; // empty with dayMentioned: "otro día" or a problem
    DayProblem dayProblem = DayProblem::None;
    qsizetype timePosition = -1;
    // Minute of the day, e.g. 16:30 is 990.
    int minute = -1;
    qsizetype windowPosition = -1;
    TimeWindow window = TimeWindow::None;
    // The bound for After and Before windows, in minutes of the day; -1 otherwise.
    int windowMinute = -1;
    qsizetype barberPosition = -1;
    QString barberId;
    // Set by phrases like "cualquiera"; a barber named later in the turn clears it.
    bool anyBarber = false;
    Reply reply = Reply::None;
    bool greeting = false;
    bool asksForBarbers = false;
};

// Built once per understand() call, it holds a reference to the Shop, so it must not outlive it.
// Its reading passes are const and share only the per-shop tables built here.
class TurnReader {
public:
    explicit TurnReader(const Shop &shop) : m_shop(shop)
    {
        // The shop's names are read once per answer, not once per turn.
        for (const ServiceItem &service : shop.services)
            m_serviceWords << words(cleanText(service.name, Enye::Keep));
        // m_serviceOrder lists service indexes by word count, longest first; stable_sort keeps
        // page order among names of equal length.
        m_serviceOrder.resize(m_serviceWords.size());
        std::iota(m_serviceOrder.begin(), m_serviceOrder.end(), 0);
        std::stable_sort(m_serviceOrder.begin(), m_serviceOrder.end(),
                         [&](int a, int b) { return m_serviceWords[a].size() > m_serviceWords[b].size(); });
        for (const QStringList &name : std::as_const(m_serviceWords)) {
            // A name's first word may stand alone only if the name has at least two words and that
            // word has four or more letters. No other service name may start with it; the count
            // includes the name itself, hence == 1. With "Corte de cabello" and "Corte de niño"
            // both starting with "corte", neither qualifies.
            m_headAlone << (name.size() >= 2 && name.first().size() >= 4
                            && std::count_if(m_serviceWords.begin(), m_serviceWords.end(), [&](const QStringList &n) {
                                   return !n.isEmpty() && sameWord(n.first(), name.first());
                               }) == 1);
        }
        for (const Barber &barber : shop.barbers)
            m_barberWords << words(cleanText(barber.name));

        // setDay rejects days outside today to m_lastDay.
        m_today = todayKey(shop.now);
        m_lastDay = addDays(m_today, bookingHorizonDays);
        const CalendarDate d = parseDayKey(m_today);
        m_year = d.year;
        m_month = d.month;
        m_day = d.day;
        m_weekday = localDateOf(shop.now).weekday;
    }

    // The passes run in a fixed order because each one blanks what it reads. Reply and greeting
    // come first, so the anchored yes/no patterns still fire after "hola". Times come before
    // windows, so "esta tarde" can see an hour said in the turn. Windows come before day words, so
    // "esta mañana", folded to "manana", is not read as tomorrow. The bare number is read last.
    TurnSlots read(const QString &text, bool askedForDay) const
    {
        TurnSlots s;
        const QString clean = cleanText(text.left(maxTurnCharacters));
        const QString spelled = cleanText(text.left(maxTurnCharacters), Enye::Keep);
        QString rest = clean;
        readReply(rest, s);
        readDates(rest, s);
        readTimes(rest, s);
        readWindows(rest, s);
        readDayWords(rest, s);
        readBareNumber(rest, s, askedForDay);
        // Services are read from the whole cleaned text, not from rest, so words an earlier pass
        // consumed can still belong to a service name. The ñ-aware tokens are used only when both
        // cleanings have the same length.
        readServices(clean.size() == spelled.size() ? tokens(clean, spelled) : tokens(clean), clean, s);
        readBarbers(rest, s);
        return s;
    }

private:
    void setDay(TurnSlots &s, qsizetype position, const QString &key, DayProblem problem = DayProblem::None) const
    {
        // Ties go to the later call: a later pass at the same position overrides, as readDates
        // does for a zero month.
        if (position < s.dayPosition)
            return;
        s.dayMentioned = true;
        s.dayPosition = position;
        s.dayKey = key;
        s.dayProblem = problem;
        // Keys compare as text because they are zero-padded YYYY-MM-DD. A day outside the horizon
        // keeps dayMentioned but loses its key.
        if (!key.isEmpty() && (key < m_today || key > m_lastDay)) {
            s.dayKey.clear();
            s.dayProblem = DayProblem::OutOfHorizon;
        }
    }

    void setTime(TurnSlots &s, qsizetype position, int hour, int minute) const
    {
        // Rejects shopHour's -1 and minutes past 59, such as "a las 4 y 75".
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || position < s.timePosition)
            return;
        s.timePosition = position;
        s.minute = hour * 60 + minute;
    }

    void setWindow(TurnSlots &s, qsizetype position, TimeWindow window, int minute = -1) const
    {
        if (position < s.windowPosition)
            return;
        s.windowPosition = position;
        s.window = window;
        s.windowMinute = minute;
    }

    // The day of the month, in the given month or the next month that has it; the year rolls
    // forward so that the date is not in the past.
    QString dateKey(int day, int month, int year) const
    {
        auto key = [](int y, int m, int d) {
            return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(d, 2, 10, QChar(u'0'));
        };
        // With no month named, the search starts this month, or next month if the day has already
        // passed. Up to three consecutive months are tried for one that has that day. Said on the
        // 25th, "el 3" goes to next month; said on the 10th, "el 31" stays in this month only if
        // it has a 31st.
        if (month == 0) {
            int y = m_year;
            int m = m_month;
            if (day < m_day)
                ++m;
            for (int tries = 0; tries < 3; ++tries, ++m) {
                if (m > 12) {
                    m = 1;
                    ++y;
                }
                // When validDayKey gives no key for this month, the loop moves on to the next one.
                if (const auto valid = validDayKey(key(y, m, day)))
                    return *valid;
            }
            return {};
        }
        // For a named month without a year: this year, or next year if that day of this year has
        // passed.
        if (year == 0) {
            year = m_year;
            if (month < m_month || (month == m_month && day < m_day))
                ++year;
        } else if (year < 100) {
            year += 2000;
        }
        return validDayKey(key(year, month, day)).value_or(QString());
    }

    void setDate(TurnSlots &s, qsizetype position, int day, int month, int year) const
    {
        // Month 0 passes here because it means no month was named.
        if (day < 1 || day > 31 || month < 0 || month > 12) {
            setDay(s, position, {}, DayProblem::NoSuchDate);
            return;
        }
        const QString key = dateKey(day, month, year);
        setDay(s, position, key, key.isEmpty() ? DayProblem::NoSuchDate : DayProblem::None);
    }

    void readReply(QString &rest, TurnSlots &s) const
    {
        // The yes and no words are anchored to the start of the message, so "bien" later in a
        // sentence is not a yes.
        static const QRegularExpression yes = compiled(
            R"(^\s*(si+|dale|ok|okay|listo|perfecto|claro|va|de una|esta bien|me sirve|me parece bien|excelente|genial|bueno|bien)\b)");
        static const QRegularExpression no = compiled(R"(^\s*no\b)");
        static const QRegularExpression other = compiled(R"(\b(otra|otras)\s+(hora|horas|opcion|opciones)\b|\botro\s+horario\b)");
        static const QRegularExpression later = compiled(R"(\bmas\s+tarde\b|\bmas\s+tardecito\b)");
        static const QRegularExpression earlier = compiled(R"(\bmas\s+temprano\b|\bmas\s+tempranito\b)");
        static const QRegularExpression hello = compiled(
            R"(^\s*(?:hola|buenas|buen\s+dia|buenos\s+dias|buenas\s+tardes|buenas\s+noches|saludos|que\s+tal)\b)");
        QRegularExpressionMatch m;
        // The greeting is blanked first, so "hola, sí" still reaches the anchored yes pattern.
        if ((m = hello.match(rest)).hasMatch()) {
            s.greeting = true;
            blank(rest, m);
        }
        // Only one reply kind is kept, checked in this order: "sí, más tarde" is Later, and a
        // leading "no" counts as a request for another time.
        if ((m = later.match(rest)).hasMatch()) {
            s.reply = Reply::Later;
            blank(rest, m);
        } else if ((m = earlier.match(rest)).hasMatch()) {
            s.reply = Reply::Earlier;
            blank(rest, m);
        } else if ((m = other.match(rest)).hasMatch()) {
            s.reply = Reply::OtherTime;
            blank(rest, m);
        } else if ((m = no.match(rest)).hasMatch()) {
            s.reply = Reply::OtherTime;
            blank(rest, m);
        } else if ((m = yes.match(rest)).hasMatch()) {
            s.reply = Reply::Yes;
            blank(rest, m);
        }
    }

    void readDates(QString &rest, TurnSlots &s) const
    {
        // Day first, then month, then an optional two- or four-digit year; the lookarounds keep it
        // off times like "4:30" and longer slash runs.
        static const QRegularExpression slashed = compiled(R"((?<![\d:/])(\d{1,2})/(\d{1,2})(?:/(\d{4}|\d{2}))?(?![\d:/]))");
        static const QRegularExpression named = QRegularExpression(
            QStringLiteral(R"((?<![\d:/])(\d{1,2})\s+de\s+(%1)(?:\s+(?:de|del)\s+(\d{4}))?\b)").arg(monthAlternatives));
        // Matches "el 15", "el día 15" and "martes 15": a day of the month with no month. It does
        // not match when am, pm or "de la" follows, since those belong to an hour.
        static const QRegularExpression ofMonth = compiled(
            R"(\b(?:el\s+dia|el|dia|(?:lunes|martes|miercoles|jueves|viernes|sabado|domingo)s?)\s+(\d{1,2})(?![\d:/])(?!\s*(?:am|pm|de\s+la|en\s+la|por\s+la)\b))");
        for (auto it = slashed.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            setDate(s, m.capturedStart(), m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            // A zero month would look like no month to setDate, so the date is marked impossible
            // at the same position, which setDay lets override.
            if (m.captured(2).toInt() == 0)
                setDay(s, m.capturedStart(), {}, DayProblem::NoSuchDate);
            blank(rest, m);
        }
        for (auto it = named.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            setDate(s, m.capturedStart(), m.captured(1).toInt(), monthNumber(m.captured(2)), m.captured(3).toInt());
            blank(rest, m);
        }
        for (auto it = ofMonth.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            // The weekday in "martes 15" is blanked with the number, so readDayWords does not read
            // it as a second day.
            setDate(s, m.capturedStart(), m.captured(1).toInt(), 0, 0);
            blank(rest, m);
        }
        // "en dos días", "dentro de 3 días": days from today.
        static const QRegularExpression inDays = QRegularExpression(
            QStringLiteral(R"(\b(?:en|dentro\s+de)\s+(\d{1,2}|%1)\s+dias?\b)").arg(numberWords().join(u'|')));
        for (auto it = inDays.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            const QString n = m.captured(1);
            // "en dos dias" gives today plus 2; a count past the horizon ends as OutOfHorizon in
            // setDay.
            const int days = n.front().isDigit() ? n.toInt() : numberOfWord(n);
            setDay(s, m.capturedStart(), addDays(m_today, days));
            blank(rest, m);
        }
    }

    void readTimes(QString &rest, TurnSlots &s) const
    {
        // Captures am/pm in one group and mañana, tarde or noche in the next; meridiemOf takes
        // whichever was given.
        static const QString suffix = QStringLiteral(R"((?:\s*(am|pm)\b|\s+(?:de|en|por)\s+la\s+(manana|tarde|noche)\b)?)");
        static const QRegularExpression clock = QRegularExpression(QStringLiteral(R"((?<![\d/:])(\d{1,2}):(\d{2})(?![\d/:]))") + suffix);
        static const QRegularExpression atHour = QRegularExpression(
            QStringLiteral(R"(\b(?:a\s+)?las?\s+(\d{1,2})(?:\s+y\s+(media|cuarto|\d{2}))?(?![\d/:]))") + suffix);
        static const QRegularExpression withMeridiem = QRegularExpression(
            QStringLiteral(R"((?<![\d/:])(\d{1,2})(?:\s+y\s+(media|cuarto|\d{2}))?(?:\s*(am|pm)\b|\s+(?:de|en|por)\s+la\s+(manana|tarde|noche)\b))"));
        static const QRegularExpression noon = compiled(R"(\bmedio\s*dia\b)");
        static const QRegularExpression bound = QRegularExpression(
            QStringLiteral(R"(\b(despues|antes)\s+de(?:l|\s+las?)?\s+(?:(medio\s*dia)|(\d{1,2})(?::(\d{2}))?(?![\d/]))(?:\s*(am|pm)\b|\s+(?:de|en|por)\s+la\s+(manana|tarde|noche)\b)?)"));
        // Hours written "16h" or "16 horas" skip shopHour and are taken on the 24-hour clock, so
        // "4h" is 4:00.
        static const QRegularExpression hours = compiled(R"((?<![\d/:])(\d{1,2})\s*(?:h|hrs|horas)\b)");
        auto meridiemOf = [](const QRegularExpressionMatch &m, int first) {
            return m.captured(first).isEmpty() ? m.captured(first + 1) : m.captured(first);
        };
        // "y media", "y cuarto", "y 20"; minutes past 59 make the time invalid.
        auto extra = [](const QString &word) {
            return word == u"media" ? 30 : word == u"cuarto" ? 15 : word.isEmpty() ? 0 : word.toInt();
        };
        // "después de las 4" and "antes del mediodía" bound the time instead of naming it.
        for (auto it = bound.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            // "después de las 4" gives After at 960, and "antes del mediodía" gives Before at 720.
            // An invalid hour is still blanked but sets no window.
            const int hour = m.captured(2).isEmpty() ? shopHour(m.captured(3).toInt(), meridiemOf(m, 5)) : 12;
            const int minute = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
            if (hour >= 0 && hour <= 23 && minute <= 59)
                setWindow(s, m.capturedStart(), m.captured(1) == u"despues" ? TimeWindow::After : TimeWindow::Before,
                          hour * 60 + minute);
            blank(rest, m);
        }
        for (auto it = hours.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            setTime(s, m.capturedStart(), m.captured(1).toInt(), 0);
            blank(rest, m);
        }
        // Later passes see only text not yet blanked; which time wins within the turn still
        // depends on position, not on pass order.
        for (auto it = clock.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            setTime(s, m.capturedStart(), shopHour(m.captured(1).toInt(), meridiemOf(m, 3)), m.captured(2).toInt());
            blank(rest, m);
        }
        // "a las 4 y media" gives 16:30, and "la 1" gives 13:00.
        for (auto it = atHour.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            setTime(s, m.capturedStart(), shopHour(m.captured(1).toInt(), meridiemOf(m, 3)), extra(m.captured(2)));
            blank(rest, m);
        }
        // An hour with a meridiem but no "las", such as "4 pm" or "9 de la mañana".
        for (auto it = withMeridiem.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            setTime(s, m.capturedStart(), shopHour(m.captured(1).toInt(), meridiemOf(m, 3)), extra(m.captured(2)));
            blank(rest, m);
        }
        for (auto it = noon.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            setTime(s, m.capturedStart(), 12, 0);
            blank(rest, m);
        }
    }

    void readWindows(QString &rest, TurnSlots &s) const
    {
        static const QRegularExpression soonest = compiled(
            R"(\blo\s+(?:mas\s+)?(?:pronto|antes|rapido)(?:\s+posible)?\b|\bcuanto\s+antes\b|\b(?:primer|proximo)\s+(?:espacio|hueco|turno)\b|\bcualquier\s+dia\b)");
        static const QRegularExpression part = compiled(R"(\b(?:en|por|de|a)\s+las?\s+(manana|tarde|noche)s?\b)");
        static const QRegularExpression early = compiled(R"(\btemprano\b|\btempranito\b|\bprimera\s+hora\b)");
        static const QRegularExpression thisPart = compiled(R"(\best[ae]\s+(manana|tarde|noche)\b)");
        // "esta tarde" is today; with an hour said in the same message it only tells the day.
        for (auto it = thisPart.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            const QString word = m.captured(1);
            // "esta" always names today; without this pass, the folded "manana" would be read as
            // tomorrow by readDayWords.
            setDay(s, m.capturedStart(), m_today);
            if (s.timePosition < 0)
                setWindow(s, m.capturedStart(), word == u"manana" ? TimeWindow::Morning
                                                : word == u"tarde" ? TimeWindow::Afternoon
                                                                   : TimeWindow::Evening);
            blank(rest, m);
        }
        // "lo antes posible", "cuanto antes", "primer turno" and "cualquier dia" all ask for the
        // soonest start.
        for (auto it = soonest.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            setWindow(s, m.capturedStart(), TimeWindow::Soonest);
            blank(rest, m);
        }
        // readTimes already blanked an hour's own "de la tarde", so this pass only sees parts of
        // the day said on their own.
        for (auto it = part.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            const QString word = m.captured(1);
            setWindow(s, m.capturedStart(), word == u"manana" ? TimeWindow::Morning
                                            : word == u"tarde" ? TimeWindow::Afternoon
                                                               : TimeWindow::Evening);
            blank(rest, m);
        }
        for (auto it = early.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            setWindow(s, m.capturedStart(), TimeWindow::Early);
            blank(rest, m);
        }
    }

    void readDayWords(QString &rest, TurnSlots &s) const
    {
        // "pasado manana" comes first in the alternation so it is not read as plain "manana".
        static const QRegularExpression relative = compiled(R"(\b(pasado\s+manana|hoy|manana)\b)");
        static const QRegularExpression weekday = compiled(R"(\b(lunes|martes|miercoles|jueves|viernes|sabado|domingo)s?\b)");
        static const QRegularExpression other = compiled(R"(\b(?:otro|otra)\s+(?:dia|fecha)\b)");
        bool today = false;
        for (auto it = relative.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            const QString word = m.captured(1);
            const int offset = word == u"hoy" ? 0 : word == u"manana" ? 1 : 2;
            // Any "hoy" in the turn counts, since all relative words are read before the weekdays.
            today = today || offset == 0;
            setDay(s, m.capturedStart(), addDays(m_today, offset));
            blank(rest, m);
        }
        for (auto it = weekday.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            // If today's weekday number is 2, "jueves" (4) is 2 days ahead and "domingo" (0) is 5.
            int ahead = (weekdayNumber(m.captured(1)) - m_weekday + 7) % 7;
            // "el martes" said on a Tuesday is next week's, unless the customer also said "hoy".
            if (ahead == 0 && !today)
                ahead = 7;
            setDay(s, m.capturedStart(), addDays(m_today, ahead));
            blank(rest, m);
        }
        for (auto it = other.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            // An empty key with no problem means the customer wants another day, not yet named.
            setDay(s, m.capturedStart(), {});
            blank(rest, m);
        }
    }

    // A message that is only a number answers the last question: a day of the month when the
    // assistant asked for the day, an hour otherwise.
    void readBareNumber(QString &rest, TurnSlots &s, bool askedForDay) const
    {
        // This only matches when all that is left after the earlier passes is one or two digits.
        // "hola, 5" qualifies once the greeting is blanked.
        static const QRegularExpression number = compiled(R"(^\s*(\d{1,2})\s*$)");
        const auto m = number.match(rest);
        if (!m.hasMatch())
            return;
        if (askedForDay)
            setDate(s, m.capturedStart(1), m.captured(1).toInt(), 0, 0);
        else
            setTime(s, m.capturedStart(1), shopHour(m.captured(1).toInt(), {}), 0);
        blank(rest, m);
    }

    // What customers write for the usual services: "cortarme el pelo" asks for a "corte".
    static QString usualName(const QString &word)
    {
        // Each verb form maps to a service word; it only matters when the shop has a service whose
        // name matches that word.
        static const QHash<QString, QString> usual = {
            {QStringLiteral("cortarme"), QStringLiteral("corte")},  {QStringLiteral("cortar"), QStringLiteral("corte")},
            {QStringLiteral("cortarse"), QStringLiteral("corte")},  {QStringLiteral("recorte"), QStringLiteral("corte")},
            {QStringLiteral("recortarme"), QStringLiteral("corte")}, {QStringLiteral("pelarme"), QStringLiteral("corte")},
            {QStringLiteral("motilarme"), QStringLiteral("corte")}, {QStringLiteral("afeitarme"), QStringLiteral("afeitado")},
            {QStringLiteral("afeitar"), QStringLiteral("afeitado")}, {QStringLiteral("afeitada"), QStringLiteral("afeitado")},
            {QStringLiteral("rasurarme"), QStringLiteral("afeitado")}, {QStringLiteral("pintarme"), QStringLiteral("tinte")},
            {QStringLiteral("tenirme"), QStringLiteral("tinte")},
        };
        return usual.value(word);
    }

    // The tokens are taken by value, so rewriting them with usual names stays local.
    void readServices(QList<Token> said, const QString &clean, TurnSlots &s) const
    {
        for (Token &t : said) {
            if (const QString usual = usualName(t.word); !usual.isEmpty())
                t.word = t.spelled = usual;
        }
        static const QRegularExpression adding = compiled(R"(\b(tambien|ademas|agrega\w*|suma\w*|anade\w*)\b)");
        // Marks tokens already claimed by a service so a shorter name cannot reuse them.
        QList<bool> used(said.size(), false);
        const QList<QStringList> &names = m_serviceWords;

        QList<std::pair<qsizetype, int>> found; // position, service index
        auto matchAt = [&](int index, qsizetype at) {
            const QStringList &name = names[index];
            if (at + name.size() > said.size())
                return false;
            for (qsizetype k = 0; k < name.size(); ++k) {
                if (used[at + k] || !sameServiceWord(said[at + k], name[k]))
                    return false;
            }
            return true;
        };
        // Longest names come first. Each service is matched at most once, at its first unclaimed
        // run of tokens.
        for (int index : m_serviceOrder) {
            if (names[index].isEmpty())
                continue;
            for (qsizetype at = 0; at < said.size(); ++at) {
                if (!matchAt(index, at))
                    continue;
                for (qsizetype k = 0; k < names[index].size(); ++k)
                    used[at + k] = true;
                // The service's position is its first token's position in the cleaned text.
                found.append({said[at].position, index});
                break;
            }
        }
        // A longer name may be said by its first word alone ("corte" for "Corte de cabello")
        // when no other service starts with that word.
        for (int index = 0; index < names.size(); ++index) {
            // Only services not already found are tried, in page order.
            if (!m_headAlone[index]
                || std::any_of(found.begin(), found.end(), [&](const auto &f) { return f.second == index; }))
                continue;
            const QString &head = names[index].first();
            for (qsizetype at = 0; at < said.size(); ++at) {
                if (!used[at] && sameServiceWord(said[at], head)) {
                    used[at] = true;
                    found.append({said[at].position, index});
                    break;
                }
            }
        }
        if (found.isEmpty())
            return;
        // Sorting by position orders the ids as the customer named them.
        std::sort(found.begin(), found.end());
        // "sin barba", "sin la barba" take a service out.
        const auto takenOut = [&](qsizetype position) {
            // Finds the service's first token, steps back over one article and looks for "sin"
            // before it, so "sin la barba" and "sin barba" both remove.
            qsizetype at = 0;
            while (at < said.size() && said[at].position != position)
                ++at;
            if (at > 0 && (said[at - 1].word == u"la" || said[at - 1].word == u"el" || said[at - 1].word == u"los"
                           || said[at - 1].word == u"las"))
                --at;
            return at > 0 && said[at - 1].word == u"sin";
        };
        QStringList ids;
        for (const auto &f : found) {
            const QString &id = m_shop.services[f.second].id;
            QStringList &list = takenOut(f.first) ? s.removedServices : ids;
            // A service named twice is listed once.
            if (!list.contains(id))
                list << id;
        }
        if (!ids.isEmpty())
            s.services = ids;
        // One adding word anywhere in the turn makes all its services extend the earlier list
        // instead of replacing it.
        s.addServices = adding.match(clean).hasMatch();
    }

    void readBarbers(QString rest, TurnSlots &s) const
    {
        // "Soy Ana" names the customer, not the barber.
        static const QRegularExpression self = compiled(R"(\b(?:soy|me\s+llamo|mi\s+nombre\s+es)\s+\S+)");
        // Blanks "soy", "me llamo" or "mi nombre es" together with the following word. A customer
        // who shares a barber's first name is then not read as choosing that barber.
        for (auto it = self.globalMatch(rest); it.hasNext();)
            blank(rest, it.next());
        static const QRegularExpression asking = compiled(
            R"(\bcon\s+quien(?:es)?\b|\bquien(?:es)?\s+(?:atiende|atienden|trabaja|trabajan|corta|cortan|hay|esta|estan)\b|\b(?:que|cuales)\s+barber[oa]s\b|\bbarber[oa]s\s+(?:hay|tienen|tienes|disponibles)\b)");
        // A question about barbers, such as "quiénes atienden"; understand() passes it on only
        // when no barber is named.
        s.asksForBarbers = asking.match(rest).hasMatch();
        static const QRegularExpression any = compiled(
            R"(\bcualquier(?:a|\s+barbero|\s+barbera|\s+persona)?\b|\b(?:el|la|quien)\s+que\s+(?:sea|este\s+libre|tenga\s+espacio)\b|\bquien\s+sea\b|\b(?:me\s+)?da\s+igual\b|\bno\s+importa\b|\bcon\s+quien\s+sea\b)");
        for (auto it = any.globalMatch(rest); it.hasNext();) {
            const auto m = it.next();
            // The latest "any barber" phrase wins over a name said earlier.
            if (m.capturedStart() >= s.barberPosition) {
                s.barberPosition = m.capturedStart();
                s.barberId.clear();
                s.anyBarber = true;
            }
        }
        const QList<Token> said = tokens(rest);
        for (qsizetype b = 0; b < m_shop.barbers.size(); ++b) {
            const QStringList &name = m_barberWords[b];
            if (name.isEmpty())
                continue;
            for (qsizetype at = 0; at < said.size(); ++at) {
                // A full match needs every word of the barber's name in order; a first-name match
                // needs that first word to have at least three letters. Names compare on fully
                // folded words.
                bool full = at + name.size() <= said.size();
                for (qsizetype k = 0; full && k < name.size(); ++k)
                    full = said[at + k].word == name[k];
                const bool first = name.first().size() >= 3 && said[at].word == name.first();
                if (!full && !first)
                    continue;
                // A full name beats a first name shared with an earlier barber.
                if (said[at].position > s.barberPosition || (full && said[at].position == s.barberPosition)) {
                    s.barberPosition = said[at].position;
                    s.barberId = m_shop.barbers[b].id;
                    s.anyBarber = false;
                }
            }
        }
    }

    const Shop &m_shop;
    QString m_today;
    QString m_lastDay;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_weekday = 0;
    QList<QStringList> m_serviceWords; // each service's name as words, ñ kept
    QList<int> m_serviceOrder;         // longest names first, so "corte de niño" beats "corte"
    QList<bool> m_headAlone;           // the name's first word may stand for it
    QList<QStringList> m_barberWords;
};

} // namespace

QString foldText(const QString &text)
{
    // Folds case, accents and the ñ alike.
    return fold(text, Enye::Fold);
}

QString customerWords(const QList<Turn> &turns, int maxLength)
{
    // The short replies carry no details worth keeping. They are tested on cleaned text, so "¡Sí!"
    // and "Sí." both match.
    static const QRegularExpression shortReply = compiled(
        R"(^\s*(?:si+|no|ok|okay|dale|listo|perfecto|claro|va|de una|esta bien|me sirve|gracias|hola|buenas|buen dia|buenos dias|buenas tardes|buenas noches)\s*$)");
    // Reads the assistant's quick replies line from folded text, so "OPCIONES" matches in any
    // case.
    static const QRegularExpression optionsLine = compiled(R"(\n?opciones:\s*([^\n]+)\s*$)");
    QStringList kept;
    QStringList offered;
    for (qsizetype i = std::max<qsizetype>(0, turns.size() - maxTurnsRead); i < turns.size(); ++i) {
        const Turn &turn = turns[i];
        const QString folded = foldText(turn.text.left(maxTurnCharacters));
        if (turn.role != u"user") {
            // Only the options of the latest assistant turn count, so a customer tapping one of
            // them adds nothing to the details.
            offered.clear();
            if (const auto m = optionsLine.match(folded); m.hasMatch())
                for (const QString &option : m.captured(1).split(u'|'))
                    offered << option.simplified();
            continue;
        }
        QString text = turn.text.left(maxTurnCharacters);
        for (QChar &c : text) {
            // Control and format characters become spaces before simplified() collapses the
            // whitespace.
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                c = u' ';
        }
        text = text.simplified();
        const QString plain = cleanText(text).simplified();
        // The options were split from folded text, so the customer's text is folded the same way
        // before comparing.
        if (text.isEmpty() || shortReply.match(plain).hasMatch() || offered.contains(foldText(text)))
            continue;
        // Exact repeats are kept once.
        if (!kept.contains(text))
            kept << text;
    }
    QString words = kept.join(QStringLiteral(" · "));
    // Take maxLength 300. If the last space in the first 300 characters is at 290, the text ends
    // there. If it is at 100, below half, the cut stays at 300 rather than losing most of the
    // text.
    if (words.size() > maxLength) {
        words.truncate(maxLength);
        // Not in the middle of a word, nor of a surrogate pair.
        const qsizetype space = words.lastIndexOf(u' ');
        if (space > maxLength / 2)
            words.truncate(space);
        // A high surrogate left at the end would be half a character, so it is dropped too.
        if (!words.isEmpty() && words.back().isHighSurrogate())
            words.chop(1);
        words = words.trimmed();
    }
    return words;
}

Request understand(const Shop &shop, const QList<Turn> &turns)
{
    Request request;
    // Without a valid now no day can be reckoned, so an empty Request comes back.
    if (!shop.now.isValid())
        return request;
    const TurnReader reader(shop);
    const qsizetype first = std::max<qsizetype>(0, turns.size() - maxTurnsRead);
    // This finds the last customer turn within the read window; only it supplies the reply,
    // greeting and barber question.
    qsizetype lastUser = -1;
    for (qsizetype i = turns.size() - 1; i >= first; --i) {
        if (turns[i].role == u"user") {
            lastUser = i;
            break;
        }
    }
    bool askedForDay = false;
    for (qsizetype i = first; i < turns.size(); ++i) {
        const Turn &turn = turns[i];
        if (turn.role != u"user") {
            // A "qué día" question, folded so accents and case do not matter, makes a bare number
            // in the next customer turn a day. Each assistant turn resets the flag and each
            // customer turn clears it.
            askedForDay = foldText(turn.text.left(maxTurnCharacters)).contains(u"que dia");
            continue;
        }
        const TurnSlots s = reader.read(turn.text, askedForDay);
        askedForDay = false;
        bool named = false;
        if (s.services) {
            named = true;
            // With an adding word the services join the list without duplicates; otherwise they
            // replace it.
            if (s.addServices) {
                for (const QString &id : *s.services) {
                    if (!request.serviceIds.contains(id))
                        request.serviceIds << id;
                }
            } else {
                request.serviceIds = *s.services;
            }
        }
        // Removal runs after addition, so "también corte, sin barba" adds and removes in one turn.
        if (!s.removedServices.isEmpty()) {
            named = true;
            for (const QString &id : s.removedServices)
                request.serviceIds.removeAll(id);
        }
        if (s.dayMentioned) {
            named = true;
            // A mentioned day always overrides, even with an empty key. That clears an earlier day
            // for "otro día" or a problem.
            request.dayKey = s.dayKey;
            request.dayProblem = s.dayProblem;
        }
        // Whichever of time and window was said later in the turn wins, a time winning a tie; each
        // clears the other.
        if (s.timePosition >= 0 && s.timePosition >= s.windowPosition) {
            named = true;
            request.minuteOfDay = s.minute;
            request.window = TimeWindow::None;
        } else if (s.windowPosition >= 0) {
            named = true;
            request.window = s.window;
            request.windowMinute = s.windowMinute;
            request.minuteOfDay = -1;
            // "lo antes posible" with no day in the same turn drops any earlier day, so the
            // soonest start on any day is sought.
            if (s.window == TimeWindow::Soonest && !s.dayMentioned) {
                request.dayKey.clear();
                request.dayProblem = DayProblem::None;
            }
        }
        if (s.barberPosition >= 0) {
            named = true;
            // An empty id with anyBarber set stands for any barber.
            request.barberId = s.barberId;
            request.anyBarber = s.anyBarber;
        }
        if (i == lastUser) {
            // "no, a las 4" names a new time: it is not a request for other options.
            request.reply = named && s.reply != Reply::Yes ? Reply::None : s.reply;
            request.namedInLastTurn = named;
            request.greeted = s.greeting;
            // A barber named in the same turn answers the question itself.
            request.asksForBarbers = s.asksForBarbers && s.barberPosition < 0;
        }
    }
    // "Lo más pronto" on a named day is the earliest start of that day.
    if (request.window == TimeWindow::Soonest && !request.dayKey.isEmpty())
        request.window = TimeWindow::Early;
    return request;
}

} // namespace vorna::assistant
