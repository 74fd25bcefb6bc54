#pragma once

// Small numeric helpers shared by every area: a running CRC-32, a comparison of doubles that
// treats two NaNs as equal, and the limiting of an angle to ±π.

#include <cstddef>
#include <cstdint>

// One step of the reflected CRC-32 (polynomial 0xEDB88320) over the bytes. No initial value and no
// final inversion are applied: the caller starts from its own value (0xFFFFFFFF for the standard
// CRC-32) and inverts the result when the format asks for it.
uint32_t crc32Update(const uint8_t* bytes, std::size_t length, uint32_t crc);

// True when both are NaN or both are equal to a relative tolerance of 1e-12; a non-zero value never
// equals zero.
bool nanAwareFuzzyEqual(double a, double b);

// The angle (radians) brought into (−π, π] and returned in single precision; NaN and infinite
// angles give NaN.
float wrapAngleToPi(double angle);
