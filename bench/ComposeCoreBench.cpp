// Speed of the compose core's length and parts analysis, as a pair whose ratio is the
// figure (goal: AnalyzeTexts within 3x ScanTexts):
//
//   AnalyzeTexts / ScanTexts   counted text, GSM analysis and part count of 1,000,000
//                              seeded texts (1 to 918 UTF-16 units, basic, extension,
//                              Greek and non-GSM characters mixed) against a plain pass
//                              that reads every UTF-16 unit of the same texts
//   BM_LengthAnalysis          both passes in each repetition, the median of their
//                              ratios ("ratio_to_scan")
//
//   build/bench/ComposeCoreBench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "compose/MessageLength.h"

namespace missivant {
namespace {

// Builds one seeded set of texts and times two passes over it, one through MeasureText and one
// that only adds up UTF-16 units, so the cost of the analysis reads as a multiple of plain
// reading. The first benchmark to run builds the set through Texts(), before its timing loop
// starts, and later ones share it unchanged. Both passes return a sum that goes to DoNotOptimize,
// so the compiler cannot drop the work. A text averages about 460 units, which makes the buffer
// close to 0.9 GB.
constexpr int kTexts = 1'000'000;

// The texts, one buffer; each text is a view into it.
struct Corpus {
    std::u16string buffer;
    // Start and length rather than views, so the entries stay right when the Corpus is moved.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
};

const Corpus& Texts() {
    static const Corpus corpus = [] {
        Corpus c;
        std::mt19937 random(20261217);
        std::uniform_int_distribution<int> length(1, 918);
        std::uniform_int_distribution<int> kind(0, 99);
        static constexpr char16_t kBasic[] = u"abcdefghijklmnopqrstuvwxyz ABCDEFG0123456789.,!?@\n";
        static constexpr char16_t kExtension[] = u"{}[]~^|\\\u20AC";
        static constexpr char16_t kGreek[] = u"\u0394\u03A6\u0393\u039B\u03A9";
        static constexpr char16_t kOther[] = u"\u0434\u00E7\u4E2D\u0142";
        std::vector<int> lengths(kTexts);
        std::size_t total = 0;
        // Lengths are drawn first so that the buffer can be reserved once at its final size.
        // Drawing them inside the loop below would also change the random sequence, and so the
        // texts.
        for (int& n : lengths) total += static_cast<std::size_t>(n = length(random));
        c.buffer.reserve(total);
        c.spans.reserve(kTexts);
        for (const int n : lengths) {
            const std::size_t start = c.buffer.size();
            // About one text in ten may hold non-GSM characters, and even there only when k is 98
            // or 99, so a short one can end up with none.
            const bool unicodeText = kind(random) < 10;
            for (int i = 0; i < n; ++i) {
                // k picks the class and also the character within it; the size minus one leaves
                // out the terminating null. For instance, k = 57 gives 57 % 50 = 7, the letter h.
                const int k = kind(random);
                if (k < 90)
                    c.buffer += kBasic[static_cast<std::size_t>(k) % (std::size(kBasic) - 1)];
                else if (k < 96)
                    c.buffer += kExtension[static_cast<std::size_t>(k) % (std::size(kExtension) - 1)];
                else if (k < 98 || !unicodeText)
                    c.buffer += kGreek[static_cast<std::size_t>(k) % (std::size(kGreek) - 1)];
                else
                    c.buffer += kOther[static_cast<std::size_t>(k) % (std::size(kOther) - 1)];
            }
            c.spans.emplace_back(start, static_cast<std::size_t>(n));
        }
        return c;
    }();
    return corpus;
}

std::int64_t AnalyzeAll(const Corpus& corpus) {
    const std::u16string_view all(corpus.buffer);
    std::int64_t sum = 0;
    for (const auto& [start, n] : corpus.spans) {
        const TextMeasure m = MeasureText(all.substr(start, n), 0, 160);
        sum += m.countedLength + m.analysis.escapeCount + (m.analysis.unicode ? 1 : 0) + m.parts;
    }
    return sum;
}

std::int64_t ScanAll(const Corpus& corpus) {
    const std::u16string_view all(corpus.buffer);
    // With some 460 million units, a 32-bit sum would overflow once the average unit passed 5.
    std::int64_t sum = 0;
    for (const auto& [start, n] : corpus.spans)
        for (const char16_t c : all.substr(start, n)) sum += c;
    return sum;
}

void AnalyzeTexts(benchmark::State& state) {
    const Corpus& corpus = Texts();
    for (auto _ : state) benchmark::DoNotOptimize(AnalyzeAll(corpus));
    // kIsRate divides by the elapsed time, so the value must cover the whole run: texts per pass
    // times passes.
    state.counters["texts/s"] =
        benchmark::Counter(static_cast<double>(kTexts) * state.iterations(), benchmark::Counter::kIsRate);
}

void ScanTexts(benchmark::State& state) {
    const Corpus& corpus = Texts();
    for (auto _ : state) benchmark::DoNotOptimize(ScanAll(corpus));
    state.counters["texts/s"] =
        benchmark::Counter(static_cast<double>(kTexts) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_LengthAnalysis(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Corpus& corpus = Texts();
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The passes run back to back, so a slow spell of the machine tends to hit both and leave
        // the ratio alone.
        benchmark::DoNotOptimize(ScanAll(corpus));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(AnalyzeAll(corpus));
        const auto t2 = Clock::now();
        ratios.push_back(std::chrono::duration<double>(t2 - t1).count() /
                         std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ratio_to_scan"] = bench::Median(ratios);
}

BENCHMARK(AnalyzeTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanTexts)->Unit(benchmark::kMillisecond);
// Nine iterations give nine ratios, an odd number, so one outlier hardly moves the median. The
// time column covers both passes together.
BENCHMARK(BM_LengthAnalysis)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
