// The update's two heavy steps on a 50 MB installer: the download from the local
// service simulator, as a ratio to `curl -o` of the same address, and the
// signature verification of the signed file, as a ratio to `sha256sum` of it.
// The authority and the publisher are made here by `openssl` and the file signed
// by `osslsigncode`; a missing tool skips the case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "account/FileDownloader.h"
#include "account/SignerInfo.h"
#include "bench/BenchSupport.h"
#include "tests/support/PeImage.h"
#include "tools/service-sim/ServiceSimulator.h"
#include "tools/service-sim/SimVersions.h"
#include "tools/service-sim/Subprocess.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 52,428,800 bytes, the size asked of WritePe. The download expects a file 512 bytes longer, and
// both throughput figures count this size alone.
constexpr std::size_t kInstallerBytes = 50u * 1024u * 1024u;

// Goes through a floating-point duration, so that the ratios further down are not cut to whole
// clock ticks.
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The first element is a bare tool name and must exist; it is swapped for the path that was found,
// in this function's own copy of the list. False covers a tool that was not found as well as a run
// that failed, so callers cannot tell the two apart.
bool Run(std::vector<std::string> argv) {
    const std::string program = sim::FindProgram(argv[0]);
    if (program.empty()) return false;
    argv[0] = program;
    return sim::RunProgram(argv);
}

// A root authority and a code-signing certificate issued by it, in `dir`.
bool MakeSigner(const fs::path& dir) {
    const auto p = [&dir](const char* n) { return (dir / n).string(); };
    {
        // The inner block closes the stream, so the extension file is on disk before openssl reads
        // it through -extfile.
        std::ofstream ext(dir / "codesign.ext");
        ext << "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage="
               "codeSigning\n";
    }
    // The order matters: the first call writes the root's key and certificate, the second the
    // publisher's key and request, and the third signs that request with the root. A failing step
    // stops the chain, since each later one needs the earlier files.
    return Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p("ca.key"), "-out",
                p("ca.pem"), "-days", "3650", "-subj", "/CN=Missivant Bench Root", "-addext",
                "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
           Run({"openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", p("pub.key"), "-out",
                p("pub.csr"), "-subj", "/O=Bench Publisher/CN=Bench Publisher"}) &&
           Run({"openssl", "x509", "-req", "-in", p("pub.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
                "-CAcreateserial", "-days", "3650", "-extfile", p("codesign.ext"), "-out", p("pub.pem")});
}

// Each round downloads the same file twice, first with DownloadFile and then with curl. The
// framework's timer covers only the first; the ratio comes from two totals kept with the steady
// clock.
void BM_Download(benchmark::State& state) {
    bench::BenchDir dir("missivant-update-bench-");
    const fs::path files = dir / "files";
    fs::create_directories(files);
    test::WritePe(files / "setup.exe", kInstallerBytes);
    sim::ServiceSimulator simulator{sim::SimOptions{}};
    std::string error;
    if (!simulator.Start(&error)) {
        state.SkipWithError(std::string("the simulator did not start: ").append(error).c_str());
        return;
    }
    simulator.Versions().SetFilesFolder(files.string());
    CInternetSettings connection;
    connection.accessType = kAccessDirect;
    connection.host = "127.0.0.1";
    connection.port = -1;
    connection.portMap = simulator.PortMap();
    connection.plainHttpOnly = true;
    // curl knows nothing of the port map given to our connection, so the simulator's actual port
    // for 80 is written into its address.
    const std::string url =
        std::string("http://127.0.0.1:").append(std::to_string(simulator.Port(80))).append("/setup.exe");

    Clock::duration ours{}, curl{};
    int runs = 0;
    for (auto _ : state) {
        // A name of its own for each round (ours-0.aud, ours-1.aud), so no download starts on top
        // of an earlier target.
        const fs::path target = dir / std::string("ours-").append(std::to_string(runs)).append(".aud");
        CDownloadJob job;
        job.connection = connection;
        job.sourcePath = "/setup.exe";
        job.targetPath = target.string();
        // 52,428,800 + 512 = 52,429,312 bytes.
        job.expectedBytes = static_cast<std::int64_t>(kInstallerBytes + 0x200);
        auto t0 = Clock::now();
        const int result = DownloadFile(job);
        ours += Clock::now() - t0;
        if (result != kDownloadComplete) {
            state.SkipWithError("the download did not complete");
            return;
        }
        // From here to ResumeTiming nothing counts towards the reported time: neither curl's run
        // nor the removal of the files.
        state.PauseTiming();
        const fs::path copy = dir / "curl.out";
        t0 = Clock::now();
        // The measured time includes finding and starting the program, not just the transfer.
        const bool curlOk = Run({"curl", "-s", "-o", copy.string(), url});
        curl += Clock::now() - t0;
        // Both copies go in each round, otherwise the scratch folder would grow by about 100 MB a
        // round.
        fs::remove(target);
        fs::remove(copy);
        state.ResumeTiming();
        if (!curlOk) {
            state.SkipWithError("curl failed (is it installed?)");
            return;
        }
        ++runs;
    }
    // A ratio of totals, not a mean of ratios: 0.6 s of ours against 0.4 s of curl gives 1.5. With
    // no finished round the divisor would be zero, hence the guard.
    if (runs > 0) state.counters["ratio_to_curl"] = Seconds(ours) / Seconds(curl);
    state.SetBytesProcessed(static_cast<std::int64_t>(kInstallerBytes) * runs);
}
BENCHMARK(BM_Download)->Iterations(3)->Unit(benchmark::kMillisecond);

// The file is made and signed once before the loop, so key generation and signing stay out of the
// timing and each round verifies the same bytes.
void BM_Verify(benchmark::State& state) {
    bench::BenchDir dir("missivant-update-bench-");
    const fs::path plain = dir / "plain.exe";
    const fs::path signedFile = dir / "signed.exe";
    test::WritePe(plain, kInstallerBytes);
    // Signing uses the publisher's certificate and key that MakeSigner leaves in the folder, so it
    // runs only after that has succeeded.
    if (!MakeSigner(dir.path()) || !Run({"osslsigncode", "sign", "-certs", (dir / "pub.pem").string(), "-key",
                                         (dir / "pub.key").string(), "-n", "Bench", "-h", "sha256", "-in",
                                         plain.string(), "-out", signedFile.string()})) {
        state.SkipWithError("openssl or osslsigncode is missing or failed");
        return;
    }
    CVerifyOptions options;
    // The root was made a moment ago and no system store knows it, so it is handed over as an
    // extra authority. With the system store off, the result does not depend on the machine's own
    // certificates.
    options.extraCaFile = (dir / "ca.pem").string();
    options.useSystemStore = false;

    Clock::duration ours{}, sha{};
    int runs = 0;
    for (auto _ : state) {
        CSignerInfo info;
        std::string why;
        auto t0 = Clock::now();
        const bool verified = VerifyAuthenticode(signedFile.string(), options, info, &why);
        ours += Clock::now() - t0;
        if (!verified) {
            state.SkipWithError(std::string("the signed file did not verify: ").append(why).c_str());
            return;
        }
        state.PauseTiming();
        t0 = Clock::now();
        // Runs after our verification of the same file in each round, outside the framework's
        // timer; process start is included.
        const bool shaOk = Run({"sha256sum", signedFile.string()});
        sha += Clock::now() - t0;
        state.ResumeTiming();
        if (!shaOk) {
            state.SkipWithError("sha256sum failed");
            return;
        }
        ++runs;
    }
    if (runs > 0) state.counters["ratio_to_sha256sum"] = Seconds(ours) / Seconds(sha);
    // Counts the unsigned size, so the bytes added by signing are left out of the rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(kInstallerBytes) * runs);
}
BENCHMARK(BM_Verify)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
