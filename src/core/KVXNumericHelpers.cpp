#include "KVXNumericHelpers.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr std::array<uint32_t, 256> makeCrc32Table()
{
    std::array<uint32_t, 256> table {};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1u) ? (0xEDB88320u ^ (value >> 1)) : (value >> 1);
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> crc32Table = makeCrc32Table();

} // namespace

uint32_t crc32Update(const uint8_t* bytes, std::size_t length, uint32_t crc)
{
    for (std::size_t i = 0; i < length; ++i) {
        crc = (crc >> 8) ^ crc32Table[(crc ^ bytes[i]) & 0xFFu];
    }
    return crc;
}

bool nanAwareFuzzyEqual(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan) {
        return aNan && bNan;
    }
    if (a == b) {
        return true;
    }
    return std::fabs(a - b) * 1e12 <= std::fmin(std::fabs(a), std::fabs(b));
}

float wrapAngleToPi(double angle)
{
    if (!std::isfinite(angle)) {
        return std::numeric_limits<float>::quiet_NaN();
    }

    // The limits are π and 2π as single-precision values, so an angle that is π in float stays π.
    constexpr double piLimit = 3.1415929794311523;
    constexpr double twoPi = 6.2831854820251465;

    // Large angles are first reduced by whole turns, so the loops below run at most once and the
    // result stays in range whatever the input's size.
    if (angle <= -20 * M_PI || angle >= 20 * M_PI) {
        angle = std::remainder(angle, 2 * M_PI);
    }
    while (angle > piLimit) {
        angle -= twoPi;
    }
    while (angle <= -piLimit) {
        angle += twoPi;
    }
    return static_cast<float>(angle);
}
