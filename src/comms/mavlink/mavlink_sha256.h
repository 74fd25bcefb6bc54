#pragma once

// SHA-256 (FIPS 180-4) as used by MAVLink 2 signing. The signing code only ever needs the first
// six bytes of the digest, which mavlink_signing_hash_final delivers.

#include <cstddef>
#include <cstdint>

typedef struct {
    uint32_t state[8];
    uint64_t total_bytes;
    uint8_t block[64];
    uint8_t block_used;
} mavlink_sha256_ctx;

void mavlink_signing_hash_init(mavlink_sha256_ctx* ctx);
// Compresses one 64-byte block into the state.
void mavlink_signing_hash_block(mavlink_sha256_ctx* ctx, const uint8_t block[64]);
// Compresses `count` consecutive 64-byte blocks into the state.
void mavlink_signing_hash_blocks(mavlink_sha256_ctx* ctx, const uint8_t* blocks, size_t count);
void mavlink_signing_hash_update(mavlink_sha256_ctx* ctx, const void* data, size_t len);
// Pads and finishes; writes the first 6 bytes of the digest.
void mavlink_signing_hash_final(mavlink_sha256_ctx* ctx, uint8_t out[6]);
// Pads and finishes; writes the whole 32-byte digest.
void mavlink_signing_hash_final_full(mavlink_sha256_ctx* ctx, uint8_t out[32]);

// The two block compressions behind the calls above, for tests and benchmarks that compare them:
// the processor's SHA extensions (x86-64 only; false where the processor lacks them, the state
// then untouched) and the portable one.
bool mavlink_sha256_compress_hardware(uint32_t state[8], const uint8_t* blocks, size_t count);
void mavlink_sha256_compress_portable(uint32_t state[8], const uint8_t* blocks, size_t count);

// The 64 round constants of FIPS 180-4, shared by both compressions.
extern const uint32_t mavlink_sha256_round_constants[64];
