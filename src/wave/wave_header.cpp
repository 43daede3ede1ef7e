#include "wave_header.h"

namespace {

// "RIFF", size, "WAVE", "fmt ", block 16, PCM, 1 channel, rate, byte rate
// 88200, block align 2, 16 bits, "data", size; all little-endian.
constexpr std::array<std::uint8_t, WaveHeaderSize> Template = {
    82, 73, 70, 70, 0, 0, 0,   0,  87, 65, 86, 69, 102, 109, 116, 32, 16,  0,  0, 0, 1, 0,
    1,  0,  0,  0,  0, 0, 136, 88, 1,  0,  2,  0,  16,  0,   100, 97, 116, 97, 0, 0, 0, 0,
};

void PutLittleEndian32(int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        WaveHeader[offset + i] = std::uint8_t(value >> (8 * i));
}

}  // namespace

// Starts out filled, so a file written before the first InitWaveHeader is
// still a valid WAV file.
std::array<std::uint8_t, WaveHeaderSize> WaveHeader = Template;

void InitWaveHeader()
{
    WaveHeader = Template;
}

void PatchWaveHeader(std::uint32_t dataLength, int rate)
{
    PutLittleEndian32(4, dataLength + 36);
    PutLittleEndian32(40, dataLength);
    // Only the low 16 bits of the rate field are ever set; 26 and 27 stay 0.
    WaveHeader[24] = std::uint8_t(rate & 0xFF);
    WaveHeader[25] = std::uint8_t((rate >> 8) & 0xFF);
    PutLittleEndian32(28, std::uint32_t(rate & 0xFFFF) * 2);
}
