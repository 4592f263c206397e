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
#include "tools/service-sim/ServiceSimulator.h"
#include "tools/service-sim/SimVersions.h"
#include "tools/service-sim/Subprocess.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kInstallerBytes = 50u * 1024u * 1024u;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

bool Run(std::vector<std::string> argv) {
    const std::string program = sim::FindProgram(argv[0]);
    if (program.empty()) return false;
    argv[0] = program;
    return sim::RunProgram(argv);
}

// A minimal PE32 image whose one section holds `sectionBytes` bytes (a multiple of 512).
void WritePe(const fs::path& path, std::size_t sectionBytes) {
    std::vector<unsigned char> b(0x200, 0);
    auto put16 = [&b](std::size_t at, unsigned v) {
        b[at] = static_cast<unsigned char>(v);
        b[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xffff);
        put16(at + 2, v >> 16);
    };
    b[0] = 'M';
    b[1] = 'Z';
    put32(0x3c, 0x40);
    b[0x40] = 'P';
    b[0x41] = 'E';
    const std::size_t coff = 0x44;
    put16(coff, 0x14c);
    put16(coff + 2, 1);
    put16(coff + 16, 0xe0);
    put16(coff + 18, 0x0102);
    const std::size_t opt = coff + 20;
    put16(opt, 0x10b);
    put32(opt + 4, static_cast<std::uint32_t>(sectionBytes));
    put32(opt + 16, 0x1000);
    put32(opt + 20, 0x1000);
    put32(opt + 28, 0x400000);
    put32(opt + 32, 0x1000);
    put32(opt + 36, 0x200);
    put16(opt + 40, 4);
    put16(opt + 48, 4);
    put32(opt + 56, static_cast<std::uint32_t>(0x1000 + ((sectionBytes + 0xfff) & ~std::size_t(0xfff))));
    put32(opt + 60, 0x200);
    put16(opt + 68, 2);
    put32(opt + 72, 0x100000);
    put32(opt + 76, 0x1000);
    put32(opt + 80, 0x100000);
    put32(opt + 84, 0x1000);
    put32(opt + 92, 16);
    const std::size_t section = opt + 0xe0;
    const char name[] = ".text";
    for (std::size_t i = 0; i < 5; ++i) b[section + i] = static_cast<unsigned char>(name[i]);
    put32(section + 8, static_cast<std::uint32_t>(sectionBytes));
    put32(section + 12, 0x1000);
    put32(section + 16, static_cast<std::uint32_t>(sectionBytes));
    put32(section + 20, 0x200);
    put32(section + 36, 0x60000020);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (std::size_t left = sectionBytes; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

// A root authority and a code-signing certificate issued by it, in `dir`.
bool MakeSigner(const fs::path& dir) {
    const auto p = [&dir](const char* n) { return (dir / n).string(); };
    {
        std::ofstream ext(dir / "codesign.ext");
        ext << "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n";
    }
    return Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p("ca.key"), "-out",
                p("ca.pem"), "-days", "3650", "-subj", "/CN=Missivant Bench Root", "-addext",
                "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
           Run({"openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", p("pub.key"), "-out",
                p("pub.csr"), "-subj", "/O=Bench Publisher/CN=Bench Publisher"}) &&
           Run({"openssl", "x509", "-req", "-in", p("pub.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
                "-CAcreateserial", "-days", "3650", "-extfile", p("codesign.ext"), "-out", p("pub.pem")});
}

void BM_Download(benchmark::State& state) {
    bench::BenchDir dir("missivant-update-bench-");
    const fs::path files = dir / "files";
    fs::create_directories(files);
    WritePe(files / "setup.exe", kInstallerBytes);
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
    const std::string url =
        std::string("http://127.0.0.1:").append(std::to_string(simulator.Port(80))).append("/setup.exe");

    Clock::duration ours{}, curl{};
    int runs = 0;
    for (auto _ : state) {
        const fs::path target = dir / std::string("ours-").append(std::to_string(runs)).append(".aud");
        CDownloadJob job;
        job.connection = connection;
        job.sourcePath = "/setup.exe";
        job.targetPath = target.string();
        job.expectedBytes = static_cast<std::int64_t>(kInstallerBytes + 0x200);
        auto t0 = Clock::now();
        const int result = DownloadFile(job);
        ours += Clock::now() - t0;
        if (result != kDownloadComplete) {
            state.SkipWithError("the download did not complete");
            return;
        }
        state.PauseTiming();
        const fs::path copy = dir / "curl.out";
        t0 = Clock::now();
        const bool curlOk = Run({"curl", "-s", "-o", copy.string(), url});
        curl += Clock::now() - t0;
        fs::remove(target);
        fs::remove(copy);
        state.ResumeTiming();
        if (!curlOk) {
            state.SkipWithError("curl failed (is it installed?)");
            return;
        }
        ++runs;
    }
    if (runs > 0) state.counters["ratio_to_curl"] = Seconds(ours) / Seconds(curl);
    state.SetBytesProcessed(static_cast<std::int64_t>(kInstallerBytes) * runs);
}
BENCHMARK(BM_Download)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Verify(benchmark::State& state) {
    bench::BenchDir dir("missivant-update-bench-");
    const fs::path plain = dir / "plain.exe";
    const fs::path signedFile = dir / "signed.exe";
    WritePe(plain, kInstallerBytes);
    if (!MakeSigner(dir.path()) ||
        !Run({"osslsigncode", "sign", "-certs", (dir / "pub.pem").string(), "-key", (dir / "pub.key").string(),
              "-n", "Bench", "-h", "sha256", "-in", plain.string(), "-out", signedFile.string()})) {
        state.SkipWithError("openssl or osslsigncode is missing or failed");
        return;
    }
    CVerifyOptions options;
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
    state.SetBytesProcessed(static_cast<std::int64_t>(kInstallerBytes) * runs);
}
BENCHMARK(BM_Verify)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace missivant

BENCHMARK_MAIN();
