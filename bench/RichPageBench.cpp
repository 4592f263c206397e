// Speed of the rich-page engine, each as a pair whose ratio is the figure:
//
//   StoreLoad / ReadPageBytes          CLumicardStore::Load over 2,000 page files
//                                      against reading the same files' bytes
//   Publish / CurlPostSameBytes        publishing a page with 20 images to the local
//                                      simulator against POSTing the same request
//                                      bodies with libcurl alone
//   EncodeLinkCodes / SnprintfNumbers  EncodeLinkCode for 100,000 recipients against
//                                      formatting the same numbers with snprintf
//
// The images are 5,000 bytes each: the simulator's HTTP library refuses form
// bodies above 8,192 bytes (HTTP 413), so a larger upload cannot reach it.
//
//   build/bench/RichPageBench
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gateway/ServiceContext.h"
#include "gateway/ServiceContextSource.h"
#include "platform/AtomicFile.h"
#include "richpages/LinkCode.h"
#include "richpages/Lumicard.h"
#include "richpages/LumicardStore.h"
#include "richpages/LumicardWorkers.h"
#include "tools/service-sim/ServiceSimulator.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

// The folder lives exactly as long as the object. A copy would hold the same path and remove the
// folder when destroyed, so a BenchDir is kept in one place and handed out by reference.
class BenchDir {
public:
    BenchDir() {
        path_ =
            fs::temp_directory_path() / ("missivant-rich-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~BenchDir() {
        std::error_code ec;
        // The error_code form reports a failed removal through ec; a filesystem_error thrown out
        // of a destructor would end the program.
        fs::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

// --- Store load ----------------------------------------------------------------------

constexpr int kPages = 2000;

// Builds the 2,000 pages on the first call and returns the same folder afterwards. The benchmark
// library may call a benchmark function several times to settle its iteration count, so the static
// spares a rebuild, and StoreLoad and ReadPageBytes see the same files. Both call it before their
// timed loop.
const BenchDir& PageFolder() {
    static BenchDir dir;
    // The initialiser of a static runs once, which makes this lambda the one-time fill. dir must
    // be declared first, because the lambda writes into it.
    static bool made = [] {
        for (int i = 0; i < kPages; ++i) {
            CLumicard page;
            // Ids run from 10000 to 11999; StoreLoad asks for 10000, the first page written.
            page.richMessageID = 10000 + i;
            page.pageHtml = "<P>Page " + std::to_string(i) + std::string(400, 'x') + "</P>";
            page.images.resize(2);
            page.images[0].imagePath = dir.str() + "/img" + std::to_string(i) + ".png";
            page.SaveToFile(MakeLumicardPagePath(dir.str(), "Page " + std::to_string(i)));
        }
        return true;
    }();
    (void)made;
    return dir;
}

void StoreLoad(benchmark::State& state) {
    const std::string folder = PageFolder().str();
    for (auto _ : state) {
        // A new store for each iteration means no pages are carried over from the last one. Its
        // construction, Open and destruction are therefore part of the measured time.
        CLumicardStore store;
        store.Open(nullptr, folder, "");
        store.Load();
        benchmark::DoNotOptimize(store.GetName(10000));
    }
    state.counters["pages"] = kPages;
}
BENCHMARK(StoreLoad)->Unit(benchmark::kMillisecond);

void ReadPageBytes(benchmark::State& state) {
    const std::string folder = PageFolder().str();
    for (auto _ : state) {
        std::size_t total = 0;
        // Walking the folder is timed together with the reads.
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string bytes;
            ReadWholeFile(entry.path(), bytes);
            total += bytes.size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(ReadPageBytes)->Unit(benchmark::kMillisecond);

// --- Publish -------------------------------------------------------------------------

class Address final : public DefaultServiceContextSource {
public:
    // The URL is empty until PublishSetup has started the simulator and can ask for its port.
    std::string GetServiceUrlOverride() const override { return url; }
    std::string url;
};

// Everything a publish needs, built once. Members are destroyed in reverse order, so the simulator
// goes before the folder that holds the images. The service context is given a pointer to address,
// which stays valid because Setup keeps the object until the program exits.
struct PublishSetup {
    BenchDir dir;
    sim::ServiceSimulator simulator{[] {
        sim::SimOptions o;
        o.user = "bench";
        o.password = "bench-pw";
        // Any value of the variable turns the log on, even an empty one. Printing to stderr then
        // adds to the measured times.
        if (std::getenv("RICH_BENCH_LOG"))
            o.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
        return o;
    }()};
    Address address;
    std::string body;
    std::vector<CHtmlImageProperties> images;

    PublishSetup() {
        simulator.Start();
        address.url = "http://127.0.0.1:" + std::to_string(simulator.HttpPort());
        GetServiceContext().SetSource(&address);
        // The limit is far above the 20 images of 5,000 bytes, 100,000 bytes in all, so the page
        // size does not stop the publish.
        GetServiceContext().SetMaxRichMessageSizeKB(100000);
        for (int i = 0; i < 20; ++i) {
            std::string bytes(5000, 0);
            // Image 0 starts 0, 13, 26 and image 1 starts 1, 14, 27: the first byte equals i, so
            // no two images have the same content.
            for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 13 + i) & 0xFF);
            const std::string path = dir.str() + "/Prepared" + std::to_string(i) + ".gif";
            WriteFileAtomic(path, bytes);
            // The page names each image by its bare file name, the last part of the imagePath
            // stored below.
            body += "<img src=\"Prepared" + std::to_string(i) + ".gif\">";
            CHtmlImageProperties p;
            p.imagePath = path;
            p.outputType = "gif";
            images.push_back(p);
        }
    }

    // Each publish gets a new block, so nothing left in one reaches the next. Publish builds it
    // inside its loop, and the copying of body and images counts in its time.
    std::shared_ptr<PublishBlock> Block() {
        auto b = std::make_shared<PublishBlock>();
        b->account = {"bench", "bench-pw", 1};
        b->connection.accessType = kAccessDirect;
        b->connection.plainHttpOnly = true;
        b->connection.portMap = simulator.PortMap();
        // Set after the simulator's own map, so this entry replaces one already there for 443 and
        // leads that port to the plain HTTP one.
        b->connection.portMap[443] = simulator.HttpPort();
        b->publishSource = "<style></style><p>" + body + "</p>";
        b->images = images;
        b->richMessagesFolder = dir.str();
        b->richMessageID = 5000;
        return b;
    }
};

PublishSetup& Setup() {
    static PublishSetup setup;
    return setup;
}

void Publish(benchmark::State& state) {
    PublishSetup& s = Setup();
    for (auto _ : state) {
        auto block = s.Block();
        const int result = PublishLumicard(*block);
        if (result != kPublished) state.SkipWithError(("publish failed: " + std::to_string(result)).c_str());
    }
}
BENCHMARK(Publish)->Unit(benchmark::kMillisecond);

// libcurl takes any return value other than the full size as a write error and aborts the
// transfer. Without a callback it would print the replies to stdout.
size_t Discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

void CurlPostSameBytes(benchmark::State& state) {
    PublishSetup& s = Setup();
    // Drops what earlier publishes recorded, so the list taken below holds the requests of a
    // single publish.
    s.simulator.ClearRequests();
    auto block = s.Block();
    PublishLumicard(*block);
    // Held by value: the POSTs of the timed loop cannot lengthen the list being replayed.
    const auto requests = s.simulator.Requests();
    const std::string base = "http://127.0.0.1:" + std::to_string(s.simulator.HttpPort());
    for (auto _ : state) {
        for (const auto& r : requests) {
            // A new handle for each request shares no connection with the one before, so every
            // POST pays for its own connect. Only path and body are replayed; libcurl supplies its
            // own headers.
            CURL* curl = curl_easy_init();
            const std::string url = base + r.path;
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data());
            // The size must be given, since libcurl would otherwise measure the body with strlen
            // and stop at the first zero byte. POSTFIELDS keeps only the pointer, so the body has
            // to outlive the perform call.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
            curl_easy_perform(curl);
            curl_easy_cleanup(curl);
        }
    }
    state.counters["requests"] = static_cast<double>(requests.size());
}
BENCHMARK(CurlPostSameBytes)->Unit(benchmark::kMillisecond);

// --- Link codes ----------------------------------------------------------------------

constexpr int kRecipients = 100000;

void EncodeLinkCodes(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t total = 0;
        for (int i = 0; i < kRecipients; ++i) {
            // The numbers exceed 32 bits, hence the LL. The last argument cycles from 1 to 65, and
            // summing the sizes keeps the calls from being optimised away.
            total += EncodeLinkCode(123456, std::to_string(27820000000LL + i), 1 + i % 65).size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(EncodeLinkCodes)->Unit(benchmark::kMillisecond);

void SnprintfNumbers(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t total = 0;
        // The longest text is 11 + 6 + 2 = 19 digits and a terminator. For i = 0 it is
        // 278200000001234561.
        char text[48];
        for (int i = 0; i < kRecipients; ++i) {
            total += static_cast<std::size_t>(
                std::snprintf(text, sizeof text, "%lld%d%d", 27820000000LL + i, 123456, 1 + i % 65));
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(SnprintfNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
