// Seeded random checks over many inputs: the normalisers hold their canonical forms, and the
// availability computations agree with plain, independent models of what they must give.

#include "domain/availability.h"
#include "domain/bookableday.h"
#include "tests/testmain.h"
#include "domain/businesstime.h"
#include "domain/identity.h"

#include "panamatime.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace vorna;
using testsupport::panamaZone;

namespace {

// The fixed seed makes every run draw the same inputs. Each test below starts its generator at a
// different offset from it (seed + 1 to seed + 4), so no two tests share a sequence.
constexpr quint32 seed = 507;
constexpr int randomTexts = 4000;
constexpr int randomSchedules = 500;

// anchoredPattern makes the pattern match the whole text, not a substring of it. So
// "\\+507[0-9]{7,8}" rejects "+50712345678x" even though its first twelve characters fit.
bool wholeMatch(const QString &pattern, const QString &text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// Pieces from which random typed text is assembled: the characters people type into these
// fields, white space of several kinds, other scripts' digits, surrogates and control characters.
const QStringList pieces = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "6", "8", "1",
    "-", "-", " - ", " ", "  ", "\t", "\n", QString::fromUtf16(u"\u00A0"), QString::fromUtf16(u"\u2003"),
    "+", "(", ")", ".", ",", "$", "507", "+507", "AV", "av", "PI", "pi", "PE", "pe", "E", "n", "N",
    "x", QString::fromUtf16(u"ß"), QString::fromUtf16(u"é"), QString::fromUtf16(u"\U0001F488"),
    QString(QChar(0xD83D)), QString(QChar(0)), QString(QChar(0x7F)), QString(QChar(0x1B)),
    QString::fromUtf16(u"\u0663"), QString::fromUtf16(u"\uFF15"),
};

// The upper bound of bounded is exclusive, so a text joins 0 to 15 pieces. That means the empty
// text is among the inputs.
QString randomText(QRandomGenerator &rng)
{
    QString text;
    const int count = rng.bounded(0, 16);
    for (int i = 0; i < count; ++i)
        text += pieces[rng.bounded(int(pieces.size()))];
    return text;
}

QString randomDigits(QRandomGenerator &rng, int count)
{
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + rng.bounded(10));
    return digits;
}

QString randomBlanks(QRandomGenerator &rng)
{
    // The empty string is listed twice, so no blank at all comes up in 2 of 6 draws, twice as
    // often as each kind of blank.
    static const QStringList blanks = {"", "", " ", "  ", QString::fromUtf16(u"\u00A0"), "\t"};
    return blanks[rng.bounded(int(blanks.size()))];
}

QString randomCase(QRandomGenerator &rng, const QString &text)
{
    QString out;
    for (QChar c : text)
        out += rng.bounded(2) ? c.toLower() : c;
    return out;
}

// Prepends between zero and maxWidth minus the digit count zeros. For example, 42 with maxWidth 4
// gives "42", "042" or "0042", so the result is never wider than maxWidth.
QString zeroPadded(QRandomGenerator &rng, qint64 number, int maxWidth)
{
    const QString digits = QString::number(number);
    return QString(rng.bounded(int(maxWidth - digits.size()) + 1), u'0') + digits;
}

QString hhmm(int minutes)
{
    // Minutes after midnight as zero-padded hours and minutes: 605 gives "10:05" and 1440 gives
    // "24:00".
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A value in its canonical form together with one way a person could type it.
struct Typed {
    QString canonical;
    QString typed;
};

// A cédula, typed with any case, leading zeros and blanks around its hyphens.
Typed typedNationalId(QRandomGenerator &rng)
{
    // The book stays within 0 to 9999 and the entry within 0 to 999999, the four- and six-digit
    // limits of the canonical pattern checked in normalisersKeepCanonicalForms.
    const qint64 book = rng.bounded(10000);
    const qint64 entry = rng.bounded(1000000);
    QString canonicalPrefix;
    QString typedPrefix;
    // Kinds 0 to 12 become provinces 1 to 13, and kinds 13, 14 and 15 pick E, N and PE.
    const int kind = rng.bounded(16);
    if (kind < 13) {
        const int province = kind + 1;
        canonicalPrefix = QString::number(province);
        // Only single-digit provinces may gain a leading zero, so 7 can be typed "07" but 12 is
        // never "012".
        typedPrefix = province < 10 && rng.bounded(2) ? u'0' + canonicalPrefix : canonicalPrefix;
        // One id in three gets AV or PI. The typed form may join it with nothing, a blank or a
        // hyphen, while the canonical form always joins it directly, as in "4AV".
        if (rng.bounded(3) == 0) {
            const QString suffix = rng.bounded(2) ? QStringLiteral("AV") : QStringLiteral("PI");
            static const QStringList joins = {"", " ", "-", " - ", " -"};
            canonicalPrefix += suffix;
            typedPrefix += joins[rng.bounded(int(joins.size()))] + suffix;
        }
    } else {
        canonicalPrefix = QStringList{"E", "N", "PE"}[kind - 13];
        typedPrefix = canonicalPrefix;
    }
    // QString::number drops the leading zeros, so the canonical form is unpadded. For example, a
    // typed " 04 av - 0012 -000345" must come back as "4AV-12-345".
    return {canonicalPrefix + u'-' + QString::number(book) + u'-' + QString::number(entry),
            randomBlanks(rng) + randomCase(rng, typedPrefix) + randomBlanks(rng) + u'-' + randomBlanks(rng)
                + zeroPadded(rng, book, 4) + randomBlanks(rng) + u'-' + randomBlanks(rng) + zeroPadded(rng, entry, 6)
                + randomBlanks(rng)};
}

QString randomSeparator(QRandomGenerator &rng)
{
    return QStringList{"", "-", " ", "."}[rng.bounded(4)];
}

// A mobile number, grouped and prefixed as people write it.
Typed typedMobile(QRandomGenerator &rng)
{
    // A leading 6 and seven more digits make the eight digits that the canonical mobile pattern
    // \+5076[0-9]{7} requires.
    const QString digits = u'6' + randomDigits(rng, 7);
    static const QStringList prefixes = {"", "+507 ", "(507) ", "507", "+507-"};
    // The typed form splits the digits four and four with an optional separator. For example,
    // "(507) 6123-4567" must normalise to "+50761234567".
    return {QStringLiteral("+507") + digits,
            prefixes[rng.bounded(int(prefixes.size()))] + digits.left(4) + randomSeparator(rng) + digits.mid(4)};
}

// A business telephone of 7 or 8 digits of any kind.
Typed typedBusinessPhone(QRandomGenerator &rng)
{
    // Seven or eight digits with the last four grouped, so "1234567" may be typed "+507 123-4567".
    const QString digits = randomDigits(rng, 7 + rng.bounded(2));
    static const QStringList prefixes = {"", "+507 ", "(507) ", "507 "};
    return {QStringLiteral("+507") + digits, prefixes[rng.bounded(int(prefixes.size()))]
                                                 + digits.left(digits.size() - 4) + randomSeparator(rng)
                                                 + digits.right(4)};
}

// An amount, typed with or without sign, with comma or point, short decimals and blanks around.
std::pair<qint64, QString> typedMoney(QRandomGenerator &rng)
{
    // maxCents comes from the domain headers, and amounts span 0 to maxCents inclusive. The whole
    // part is padded to at most seven characters.
    const qint64 cents = rng.bounded(maxCents + 1);
    QString typed = zeroPadded(rng, cents / 100, 7);
    const qint64 rest = cents % 100;
    const QString point = rng.bounded(2) ? QStringLiteral(".") : QStringLiteral(",");
    // Decimals are always written when there are cents and only sometimes when there are none. For
    // example, 1250 may be typed "12.5" or "12,50", and 1200 may be typed "12", "12.0" or "12,00".
    if (rest != 0 || rng.bounded(2)) {
        typed += point + (rest % 10 == 0 && rng.bounded(2) ? QString::number(rest / 10)
                                                           : QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0')));
    }
    if (rng.bounded(2))
        typed.prepend(u'$');
    return {cents, randomBlanks(rng) + typed + randomBlanks(rng)};
}

// A typed value with up to two random edits (a piece inserted, a character deleted or
// replaced), so that the checks see texts on both sides of the line between valid and not.
QString nearlyValidText(QRandomGenerator &rng)
{
    // Each of the four typed generators is picked with equal chance before the edits are made.
    QString text;
    switch (rng.bounded(4)) {
    case 0: text = typedNationalId(rng).typed; break;
    case 1: text = typedMobile(rng).typed; break;
    case 2: text = typedBusinessPhone(rng).typed; break;
    default: text = typedMoney(rng).second; break;
    }
    // Zero, one or two edits. The position may equal the length, so an insertion can append.
    const int edits = rng.bounded(3);
    for (int e = 0; e < edits; ++e) {
        const int at = rng.bounded(int(text.size()) + 1);
        const QString piece = pieces[rng.bounded(int(pieces.size()))];
        switch (rng.bounded(3)) {
        case 0: text.insert(at, piece); break;
        case 1: text.remove(at, 1); break;
        default: text.replace(at, 1, piece); break;
        }
    }
    return text;
}

// The free starts of a day as the quarter-hour rule reads, with the midnight taken from Qt's zone
// data and every quarter hour tested on its own: a quarter hour is working time when the day's
// entries together cover all of it, and free when no closure or busy interval touches it; a start
// on a quarter hour, not before now, is free when every quarter hour it needs is working and free.
QList<qint64> referenceStarts(const QString &dayKey, const QList<WeeklyHours> &hours, const QList<Interval> &closures,
                              const QList<Interval> &busy, int duration, Instant now)
{
    QList<qint64> starts;
    // A duration of zero or less yields no starts.
    if (duration <= 0)
        return starts;
    const QDate date = QDate::fromString(dayKey, Qt::ISODate);
    // Midnight is taken from Qt's zone data rather than from dayStart, so the model does not share
    // code with what it checks.
    const qint64 midnight = QDateTime(date, QTime(0, 0), panamaZone()).toMSecsSinceEpoch();
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), and % 7 turns Sunday into 0. Weekdays
    // therefore run 0 to 6, and an entry naming 7 matches no day.
    const int weekday = date.dayOfWeek() % 7;
    // One flag per minute of the day. An entry marks the minutes from its start up to but not
    // including its end, so an entry that ends at or before its start marks nothing.
    QList<bool> covered(1440, false);
    for (const WeeklyHours &entry : hours) {
        if (entry.weekday != weekday)
            continue;
        for (int m = parseTimeOfDay(entry.start); m < parseTimeOfDay(entry.end); ++m)
            covered[m] = true;
    }
    // Intervals with an invalid end or a length of zero or less are ignored. Overlap is strict on
    // both sides, so an interval ending exactly where a quarter begins does not touch it.
    const auto touches = [](const QList<Interval> &list, qint64 from, qint64 to) {
        return std::any_of(list.begin(), list.end(), [&](const Interval &i) {
            return i.start.isValid() && i.end.isValid() && i.start < i.end && i.start.ms() < to && from < i.end.ms();
        });
    };
    const auto usable = [&](int quarter) {
        // There are 96 quarters in a day, so a start whose needed quarters run past midnight is
        // never free.
        if (quarter >= 96)
            return false;
        const qint64 from = midnight + qint64(quarter) * 15 * 60000;
        const bool working = std::all_of(covered.begin() + quarter * 15, covered.begin() + quarter * 15 + 15,
                                         [](bool c) { return c; });
        return working && !touches(closures, from, from + 15 * 60000) && !touches(busy, from, from + 15 * 60000);
    };
    // The duration is rounded up to whole quarters: 1 and 15 minutes need one quarter, 16 and 20
    // minutes need two.
    const int needed = (duration + 14) / 15;
    for (int q = 0; q < 96; ++q) {
        const qint64 start = midnight + qint64(q) * 15 * 60000;
        // An invalid now sets no lower bound, and a start exactly at now still counts.
        if (now.isValid() && start < now.ms())
            continue;
        bool free = true;
        for (int k = 0; k < needed && free; ++k)
            free = usable(q + k);
        if (free)
            starts.append(start);
    }
    return starts;
}

// Turns instants into milliseconds so the result can be compared directly with referenceStarts.
QList<qint64> msList(const QList<Instant> &instants)
{
    QList<qint64> out;
    for (Instant i : instants)
        out.append(i.ms());
    return out;
}

Instant randomlyInvalid(QRandomGenerator &rng, Instant instant, int percent)
{
    // Returns an invalid instant in about percent cases out of 100, otherwise the instant
    // unchanged.
    return rng.bounded(100) < percent ? Instant::invalid() : instant;
}

} // namespace

class DomainPropertiesTest : public QObject {
    Q_OBJECT

private slots:
    void normalisersKeepCanonicalForms();
    void typedFormsOfCanonicalValuesNormaliseBack();
    void addDaysAgreesWithTheCalendar();
    void bookableDayMatchesReference();
    void freeGapsAreTheLongFreeRuns();
};

// Whatever each normaliser accepts must fit its canonical pattern and must normalise to itself
// again, also after a round trip through its formatter.
void DomainPropertiesTest::normalisersKeepCanonicalForms()
{
    QRandomGenerator rng(seed);
    for (int i = 0; i < randomTexts; ++i) {
        // Odd rounds use free random text and even rounds use nearly valid text, so half the
        // inputs sit close to the line between valid and not.
        const QString text = i % 2 ? randomText(rng) : nearlyValidText(rng);
        // The failure message is the text as percent-encoded UTF-8, so control characters and lone
        // surrogates show readably.
        const QByteArray shown = text.toUtf8().toPercentEncoding();

        if (const std::optional<QString> id = normalizeNationalId(text)) {
            // Provinces 1 to 13 with an optional AV or PI, or E, N or PE, followed by a book of up
            // to four digits and an entry of up to six digits.
            QVERIFY2(wholeMatch(QStringLiteral("(([1-9]|1[0-3])(AV|PI)?|E|N|PE)-[0-9]{1,4}-[0-9]{1,6}"), *id), shown);
            QCOMPARE(normalizeNationalId(*id), id);
        }
        if (const std::optional<QString> mobile = normalizeMobile(text)) {
            QVERIFY2(wholeMatch(QStringLiteral("\\+5076[0-9]{7}"), *mobile), shown);
            QCOMPARE(normalizeMobile(*mobile), mobile);
            QCOMPARE(normalizeMobile(formatMobile(*mobile)), mobile);
        }
        // Unlike the other normalisers, the business phone normaliser is given the trimmed text.
        const QString trimmed = text.trimmed();
        if (const std::optional<QString> phone = normalizeBusinessPhone(trimmed)) {
            QVERIFY2(wholeMatch(QStringLiteral("\\+507[0-9]{7,8}"), *phone), shown);
            QCOMPARE(normalizeBusinessPhone(*phone), phone);
            QCOMPARE(normalizeBusinessPhone(formatBusinessPhone(phone)), phone);
        }
        if (const std::optional<qint64> cents = parseMoney(text)) {
            QVERIFY2(*cents >= 0 && *cents <= maxCents, shown);
            QCOMPARE(parseMoney(formatCents(*cents)), cents);
            QCOMPARE(parseMoney(formatMoney(*cents)), cents);
        }
        const DescriptionCheck description = validateDescription(text);
        if (description.ok) {
            QCOMPARE(description.value, description.value.trimmed());
            QCOMPARE(validateDescription(description.value).value, description.value);
        }
        // Blanks added around the text must not change its initials.
        QCOMPARE(initials(text), initials(QStringLiteral("  ") + text + QStringLiteral("\t")));
        // With bools, true <= false fails. So allowing line breaks may only turn a text from
        // having control characters into not having them, never the reverse.
        QVERIFY(hasControlChars(text, LineBreaks::Allowed) <= hasControlChars(text));
    }
}

void DomainPropertiesTest::typedFormsOfCanonicalValuesNormaliseBack()
{
    QRandomGenerator rng(seed + 1);
    for (int i = 0; i < randomTexts; ++i) {
        const Typed id = typedNationalId(rng);
        QCOMPARE(normalizeNationalId(id.canonical), std::optional<QString>(id.canonical));
        // Typed ids longer than 30 characters are checked only in canonical form.
        if (id.typed.size() <= 30)
            QCOMPARE(normalizeNationalId(id.typed), std::optional<QString>(id.canonical));

        const Typed mobile = typedMobile(rng);
        QCOMPARE(normalizeMobile(mobile.typed), std::optional<QString>(mobile.canonical));

        const Typed phone = typedBusinessPhone(rng);
        QCOMPARE(normalizeBusinessPhone(phone.typed), std::optional<QString>(phone.canonical));

        const auto [cents, typed] = typedMoney(rng);
        QCOMPARE(parseMoney(typed), std::optional<qint64>(cents));
    }
}

void DomainPropertiesTest::addDaysAgreesWithTheCalendar()
{
    QRandomGenerator rng(seed + 2);
    for (int i = 0; i < randomTexts; ++i) {
        // The days run from 1970 over about two centuries, and n runs from -800 to 799.
        const QDate date = QDate(1970, 1, 1).addDays(rng.bounded(200 * 366));
        const QString key = date.toString(Qt::ISODate);
        const int n = rng.bounded(-800, 800);
        QCOMPARE(validDayKey(key), std::optional<QString>(key));
        QCOMPARE(addDays(key, n), date.addDays(n).toString(Qt::ISODate));
        QCOMPARE(dayStart(key).ms(), QDateTime(date, QTime(0, 0), panamaZone()).toMSecsSinceEpoch());
        QCOMPARE(dayKeyOf(dayStart(key)), key);
        // One millisecond before a day's midnight must belong to the day before.
        QCOMPARE(dayKeyOf(dayStart(key).plusMs(-1)), addDays(key, -1));
    }
}

void DomainPropertiesTest::bookableDayMatchesReference()
{
    QRandomGenerator rng(seed + 3);
    for (int i = 0; i < randomSchedules; ++i) {
        // The days span about three years from 2024-01-01.
        const QString day = QDate(2024, 1, 1).addDays(rng.bounded(3 * 365)).toString(Qt::ISODate);
        const qint64 base = dayStart(day).ms();

        QList<WeeklyHours> hours;
        const int entries = rng.bounded(1, 12);
        for (int e = 0; e < entries; ++e) {
            // Mostly ordinary opening hours on a five-minute grid; now and then hours that end
            // at 24:00, end before they start, or name weekday 7, which matches no day.
            const int start = 5 * rng.bounded(280);
            // Starts fall on a five-minute grid from 00:00 to 23:15, and ends are capped at 24:00.
            int end = std::min(1440, start + 5 * rng.bounded(6, 150));
            if (rng.bounded(8) == 0)
                end = rng.bounded(2) ? 1440 : 5 * rng.bounded(289);
            hours.append({rng.bounded(20) == 0 ? 7 : rng.bounded(7), hhmm(start), hhmm(end)});
        }

        QList<Interval> closures;
        QList<Interval> busy;
        const int blockedCount = rng.bounded(30);
        for (int b = 0; b < blockedCount; ++b) {
            // Starts on the minute or anywhere to the millisecond, from the day before to the day
            // after; lengths may be zero or negative, and a few instants are invalid.
            qint64 start = base + qint64(rng.bounded(-1440, 2 * 1440)) * 60000LL;
            if (rng.bounded(4) == 0)
                start += rng.bounded(60000);
            // Lengths run from -30 to 179 minutes.
            const qint64 length = qint64(rng.bounded(-30, 180)) * 60000LL;
            const Interval interval{randomlyInvalid(rng, Instant::fromMs(start), 3),
                                    randomlyInvalid(rng, Instant::fromMs(start + length), 3)};
            (rng.bounded(2) ? closures : busy).append(interval);
        }

        // One duration in twenty is between -5 and 0, to check that such durations give no starts.
        const int duration = rng.bounded(20) == 0 ? rng.bounded(-5, 1) : rng.bounded(1, 150);
        // now is invalid in about one case in five.
        const Instant now = randomlyInvalid(
            rng, Instant::fromMs(base + qint64(rng.bounded(-1440, 2 * 1440)) * 60000LL + rng.bounded(60000)), 20);

        const QList<qint64> expected = referenceStarts(day, hours, closures, busy, duration, now);
        const BookableDay bookable = BookableDay::fromHours(day, hours, closures, busy);
        const QList<qint64> actual = msList(bookable.freeStarts(duration, now));
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("case %1: %2 starts, expected %3")
                                                    .arg(i).arg(actual.size()).arg(expected.size())));
        // The same day as the service sends it gives the same starts.
        QCOMPARE(msList(BookableDay::fromIntervals(bookable.open(), bookable.busy()).freeStarts(duration, now)), actual);
    }
}

void DomainPropertiesTest::freeGapsAreTheLongFreeRuns()
{
    QRandomGenerator rng(seed + 4);
    // The day is fixed at 2025-03-10, midnight in Panama.
    const qint64 dayStartMs = QDateTime(QDate(2025, 3, 10), QTime(0, 0), panamaZone()).toMSecsSinceEpoch();
    const auto minute = [&](int m) { return Instant::fromMs(dayStartMs + qint64(m) * 60000LL); };
    for (int i = 0; i < randomSchedules; ++i) {
        // The window starts at any minute of the day and lasts 0 to 899 minutes, so it may run
        // past midnight.
        const int windowStart = rng.bounded(1440);
        const int windowEnd = windowStart + rng.bounded(900);
        QList<Interval> busy;
        const int busyCount = rng.bounded(15);
        for (int b = 0; b < busyCount; ++b) {
            // Busy intervals start from two hours before the day to two hours after it and last 1
            // to 239 minutes.
            const int start = rng.bounded(-120, 1560);
            busy.append({minute(start), minute(start + rng.bounded(1, 240))});
        }
        // now falls on a whole minute, or half the time at a random millisecond inside it.
        const Instant now = minute(rng.bounded(-120, 1560)).plusMs(rng.bounded(2) * rng.bounded(60000));
        const int minimum = rng.bounded(1, 61);

        // Model: minutes of the window from now (rounded up to the quarter hour) that no busy
        // interval covers; every maximal run of them at least `minimum` long is a gap.
        const qint64 quarter = 15 * 60000LL;
        // Rounds up to the next quarter hour: 10:07:30 becomes 10:15, and 10:15 stays. Panama's
        // offset is whole hours, so quarter hours counted from the epoch are also local quarter
        // hours.
        const qint64 roundedNow = (now.ms() + quarter - 1) / quarter * quarter;
        // The scan starts at the later of the window start and the rounded now. A now before the
        // day gives a negative minute, which max discards.
        const int first = std::max(windowStart, int((roundedNow - dayStartMs) / 60000));
        QStringList expected;
        int runStart = -1;
        // The loop runs through windowEnd, and that last minute is treated as not free. A run that
        // reaches the end of the window is therefore closed and recorded.
        for (int m = first; m <= windowEnd; ++m) {
            const bool free = m < windowEnd && std::none_of(busy.begin(), busy.end(), [&](const Interval &b) {
                // Busy intervals are half open: their start minute is covered and their end minute
                // is not.
                return b.start <= minute(m) && minute(m) < b.end;
            });
            if (free && runStart < 0)
                runStart = m;
            if (!free && runStart >= 0) {
                if (m - runStart >= minimum)
                    expected << testsupport::paTexts(QList<Interval>{{minute(runStart), minute(m)}});
                runStart = -1;
            }
        }

        const Interval window{minute(windowStart), minute(windowEnd)};
        const QStringList actual = testsupport::paTexts(freeGaps(window, busy, now, minimum));
        QCOMPARE(actual, expected);

        // The gaps must not depend on the order of the busy intervals.
        std::shuffle(busy.begin(), busy.end(), rng);
        QCOMPARE(testsupport::paTexts(freeGaps(window, busy, now, minimum)), expected);
    }
}

VORNA_TEST_APPLESS_MAIN(DomainPropertiesTest)
#include "tst_domainproperties.moc"
