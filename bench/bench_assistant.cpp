// Figures for the booking chat's assistant: a usual three-message conversation, the longest
// conversation the page sends (30 turns of 1000 characters), and the worst search, "lo más
// pronto" over 31 days on which nothing fits for any of ten barbers with 40 appointments each.

#include "services/bookingapi/assistant/assistant.h"

#include "domain/businesstime.h"

#include <benchmark/benchmark.h>

using namespace vorna;
using namespace vorna::assistant;

namespace {

const QString firstDay = QStringLiteral("2027-01-04");

Shop shop(int barbers)
{
    Shop s;
    s.name = QStringLiteral("Barbería");
    const char *names[] = {"Corte", "Barba", "Cejas", "Corte de niño", "Tinte", "Lavado", "Afeitado clásico",
                           "Diseño", "Keratina", "Mascarilla"};
    for (int i = 0; i < 10; ++i)
        s.services.append({QStringLiteral("s%1").arg(i), QString::fromUtf8(names[i]), 30, 1000});
    for (int b = 0; b < barbers; ++b)
        s.barbers.append({QStringLiteral("b%1").arg(b), QStringLiteral("Barbero %1").arg(b)});
    s.now = localTime(firstDay, QStringLiteral("08:00"));
    return s;
}

// Every barber works 9:00 to 19:00; with `full` each day is taken by 40 appointments of 15
// minutes, so that no 30-minute service fits anywhere.
DayLoader loader(const Shop &s, bool full)
{
    return [&s, full](const QString &day) {
        QList<BarberDay> days;
        const Instant open = localTime(day, QStringLiteral("09:00"));
        for (const Barber &b : s.barbers) {
            QList<Interval> busy;
            for (int k = 0; full && k < 40; ++k)
                busy.append({open.plusMinutes(15 * k), open.plusMinutes(15 * k + 15)});
            days.append({b.id, BookableDay::fromIntervals({{open, open.plusMinutes(600)}}, busy)});
        }
        return days;
    };
}

void BM_usualConversation(benchmark::State &state)
{
    const Shop s = shop(3);
    const DayLoader load = loader(s, false);
    const QList<Turn> turns = {{QStringLiteral("user"), QStringLiteral("Hola, quiero un corte y barba")},
                               {QStringLiteral("model"), QStringLiteral("Corte y barba, perfecto. ¿Qué día te queda bien?")},
                               {QStringLiteral("user"), QStringLiteral("el viernes a las 3 con Barbero 1")}};
    for (auto _ : state)
        benchmark::DoNotOptimize(answer(s, turns, load));
}
BENCHMARK(BM_usualConversation)->Unit(benchmark::kMicrosecond);

void BM_longestConversation(benchmark::State &state)
{
    const Shop s = shop(3);
    const DayLoader load = loader(s, false);
    QList<Turn> turns;
    const QString phrase = QStringLiteral("corte y barba el 15 de enero a las 3 en la tarde con Barbero 2 ");
    for (int i = 0; i < 30; ++i)
        turns.append({i % 2 ? QStringLiteral("model") : QStringLiteral("user"), phrase.repeated(1000 / phrase.size() + 1).left(1000)});
    for (auto _ : state)
        benchmark::DoNotOptimize(answer(s, turns, load));
}
BENCHMARK(BM_longestConversation)->Unit(benchmark::kMicrosecond);

void BM_soonestOverAFullHorizon(benchmark::State &state)
{
    const Shop s = shop(10);
    const DayLoader load = loader(s, true);
    const QList<Turn> turns = {{QStringLiteral("user"), QStringLiteral("corte lo más pronto")}};
    for (auto _ : state)
        benchmark::DoNotOptimize(answer(s, turns, load));
}
BENCHMARK(BM_soonestOverAFullHorizon)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
