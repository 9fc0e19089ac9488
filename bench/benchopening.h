#pragma once
// The opening the emulator benchmarks share: the emulator they talk to (a message and no run
// when the test stack has not announced one), the clock's now, and a counting transport.

#include "tests/store/opsfixture.h"
#include "testsupport/wavecounter.h"

#include <QDateTime>

#include <cstdio>
#include <memory>
#include <optional>

namespace vorna::testing {

struct BenchOpening {
    Instant now;
    std::shared_ptr<testsupport::WaveCounter> counter;
};

// Prints "<title>, emulator at <host>"; nothing when FIRESTORE_EMULATOR_HOST is not set.
inline std::optional<BenchOpening> openBenchmark(const char *title)
{
    if (test::emulatorHost().isEmpty()) {
        std::fprintf(stderr, "FIRESTORE_EMULATOR_HOST is not set; start the emulators first\n");
        return std::nullopt;
    }
    std::printf("%s, emulator at %s\n", title, qPrintable(test::emulatorHost()));
    return BenchOpening{Instant::fromMs(QDateTime::currentMSecsSinceEpoch()),
                        std::make_shared<testsupport::WaveCounter>()};
}

} // namespace vorna::testing
