/*
 * Builds a short chime as a complete WAV image in memory. The samples of both tones are made
 * first, because the header in front of them has to state their length; header and samples are
 * then joined. The image is built on the first request and kept for the program's life.
 */
#include "account/NotifySound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace missivant {

namespace {

// Lowest byte first, as WAV needs on any machine: 22050 is 0x5622, so four bytes come out as 22 56
// 00 00.
void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string MakeChime() {
    constexpr std::uint32_t kRate = 22050;
    constexpr double kPi = 3.14159265358979323846;
    struct Tone {
        double frequency;
        double seconds;
    };
    constexpr Tone kTones[] = {{880.0, 0.12}, {1318.5, 0.18}};
    std::string samples;
    for (const Tone& tone : kTones) {
        const auto count = static_cast<std::uint32_t>(tone.seconds * kRate);
        for (std::uint32_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // A quick rise and an exponential fall keep the tone free of clicks.
            const double envelope = std::min(1.0, i / 200.0) * std::exp(-6.0 * t / tone.seconds);
            // At a tone's end the envelope has fallen to about exp(-6), or 0.0025, so the next one
            // starts without a jump. The factor 0.35 keeps the product well inside the 16-bit
            // range.
            const double value = 0.35 * envelope * std::sin(2.0 * kPi * tone.frequency * t);
            const auto sample = static_cast<std::int16_t>(value * 32767.0);
            PutLE(samples, static_cast<std::uint16_t>(sample), 2);
        }
    }
    std::string wav = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 gives 36.
    PutLE(wav, static_cast<std::uint32_t>(36 + samples.size()), 4);
    wav += "WAVEfmt ";
    PutLE(wav, 16, 4);         // format chunk size
    PutLE(wav, 1, 2);          // PCM
    PutLE(wav, 1, 2);          // mono
    PutLE(wav, kRate, 4);      // sample rate
    PutLE(wav, kRate * 2, 4);  // bytes per second
    PutLE(wav, 2, 2);          // block align
    PutLE(wav, 16, 2);         // bits per sample
    wav += "data";
    PutLE(wav, static_cast<std::uint32_t>(samples.size()), 4);
    return wav + samples;
}

}  // namespace

const std::string& DefaultNotifySoundWav() {
    static const std::string wav = MakeChime();
    return wav;
}

}  // namespace missivant
