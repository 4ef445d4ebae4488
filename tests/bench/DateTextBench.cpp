#include "controls/VelkDateText.h"
#include "platform/linux/IcuDateFormatter.h"

#include <benchmark/benchmark.h>

// The header date and a Downloads row's relative date are written on every repaint:
// per call once the formatter has built its ICU objects, and the first call of a
// locale, which builds them.
namespace {

const QDateTime moment(QDate(2020, 12, 15), QTime(22, 30), Qt::UTC);

void BM_HeaderDate(benchmark::State& state)
{
    platform::linux_::IcuDateFormatter formatter(QStringLiteral("fr_FR"));
    for (auto _ : state)
        benchmark::DoNotOptimize(VelkDateText::headerDate(&formatter, moment, QStringLiteral("fr")));
}
BENCHMARK(BM_HeaderDate);

void BM_HeaderDateFirstCall(benchmark::State& state)
{
    for (auto _ : state) {
        platform::linux_::IcuDateFormatter formatter(QStringLiteral("fr_FR"));
        benchmark::DoNotOptimize(VelkDateText::headerDate(&formatter, moment, QStringLiteral("fr")));
    }
}
BENCHMARK(BM_HeaderDateFirstCall)->Unit(benchmark::kMicrosecond);

void BM_RelativeDate(benchmark::State& state)
{
    platform::linux_::IcuDateFormatter formatter(QStringLiteral("fr_FR"));
    const QDateTime date = moment.addSecs(-3 * 3600 - 125);
    for (auto _ : state)
        benchmark::DoNotOptimize(VelkDateText::relativeDate(&formatter, date, moment, QStringLiteral("fr")));
}
BENCHMARK(BM_RelativeDate);

void BM_RelativeDateFirstCall(benchmark::State& state)
{
    const QDateTime date = moment.addSecs(-3 * 3600 - 125);
    for (auto _ : state) {
        platform::linux_::IcuDateFormatter formatter(QStringLiteral("fr_FR"));
        benchmark::DoNotOptimize(VelkDateText::relativeDate(&formatter, date, moment, QStringLiteral("fr")));
    }
}
BENCHMARK(BM_RelativeDateFirstCall)->Unit(benchmark::kMicrosecond);

} // namespace
