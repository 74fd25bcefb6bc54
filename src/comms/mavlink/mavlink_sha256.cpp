/*
 * Computes SHA-256 either incrementally, over data arriving in pieces, or directly over whole
 * 64-byte blocks. A context must be initialised first. Updates then compress complete blocks
 * straight from the caller's memory and keep the remainder in the context, and finishing pads that
 * remainder and writes out state words. Both routes meet in one block function that tries the
 * hardware compression and falls back to the portable rounds here.
 */
#include "mavlink_sha256.h"

#include <cstring>

// The header's extern declaration gives this const array external linkage. The hardware
// compression loads four neighbouring entries at a time, so their order and packing matter there
// too.
const uint32_t mavlink_sha256_round_constants[64] = {
    0x428a2f98,
    0x71374491,
    0xb5c0fbcf,
    0xe9b5dba5,
    0x3956c25b,
    0x59f111f1,
    0x923f82a4,
    0xab1c5ed5,
    0xd807aa98,
    0x12835b01,
    0x243185be,
    0x550c7dc3,
    0x72be5d74,
    0x80deb1fe,
    0x9bdc06a7,
    0xc19bf174,
    0xe49b69c1,
    0xefbe4786,
    0x0fc19dc6,
    0x240ca1cc,
    0x2de92c6f,
    0x4a7484aa,
    0x5cb0a9dc,
    0x76f988da,
    0x983e5152,
    0xa831c66d,
    0xb00327c8,
    0xbf597fc7,
    0xc6e00bf3,
    0xd5a79147,
    0x06ca6351,
    0x14292967,
    0x27b70a85,
    0x2e1b2138,
    0x4d2c6dfc,
    0x53380d13,
    0x650a7354,
    0x766a0abb,
    0x81c2c92e,
    0x92722c85,
    0xa2bfe8a1,
    0xa81a664b,
    0xc24b8b70,
    0xc76c51a3,
    0xd192e819,
    0xd6990624,
    0xf40e3585,
    0x106aa070,
    0x19a4c116,
    0x1e376c08,
    0x2748774c,
    0x34b0bcb5,
    0x391c0cb3,
    0x4ed8aa4a,
    0x5b9cca4f,
    0x682e6ff3,
    0x748f82ee,
    0x78a5636f,
    0x84c87814,
    0x8cc70208,
    0x90befffa,
    0xa4506ceb,
    0xbef9a3f7,
    0xc67178f2,
};

namespace {

const uint32_t* const K = mavlink_sha256_round_constants;

// n must stay within 1 to 31: a shift by 32, which n = 0 would cause, is undefined for a 32-bit
// value.
inline uint32_t rotr(uint32_t x, unsigned n)
{
    return (x >> n) | (x << (32 - n));
}

// Assembling the word from single bytes works for unaligned input and any host byte order.
inline uint32_t loadBigEndian(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

// The block buffer is left unset, since block_used = 0 marks none of it as valid.
void mavlink_signing_hash_init(mavlink_sha256_ctx* ctx)
{
    static constexpr uint32_t initial[8]
        = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
    std::memcpy(ctx->state, initial, sizeof(initial));
    ctx->total_bytes = 0;
    ctx->block_used = 0;
}

namespace {

// The rounds must be inlined for the working variables to stay in registers.
#if defined(_MSC_VER)
#define KVX_SHA_INLINE __forceinline
#else
#define KVX_SHA_INLINE inline __attribute__((always_inline))
#endif

inline uint32_t bigSigma0(uint32_t x)
{
    return rotr(x, 2) ^ rotr(x, 13) ^ rotr(x, 22);
}

inline uint32_t bigSigma1(uint32_t x)
{
    return rotr(x, 6) ^ rotr(x, 11) ^ rotr(x, 25);
}

inline uint32_t smallSigma0(uint32_t x)
{
    return rotr(x, 7) ^ rotr(x, 18) ^ (x >> 3);
}

inline uint32_t smallSigma1(uint32_t x)
{
    return rotr(x, 17) ^ rotr(x, 19) ^ (x >> 10);
}

// Round I. Instead of shifting the eight working variables along after every round, the callers
// rotate the names they pass, so a round writes only d and h. From round 16 on, the message word
// of the round is expanded in place in the 16-word ring w; the round number is a template
// argument so that every index is a constant and the whole block unrolls.
template <int I>
KVX_SHA_INLINE void round(
    uint32_t a, uint32_t b, uint32_t c, uint32_t& d, uint32_t e, uint32_t f, uint32_t g, uint32_t& h, uint32_t w[16])
{
    if constexpr (I >= 16) {
        // w[I & 15] still holds the word from 16 rounds earlier, so adding to it completes the
        // recurrence. Round 16 computes w[0] += smallSigma1(w[14]) + w[9] + smallSigma0(w[1]).
        w[I & 15] += smallSigma1(w[(I - 2) & 15]) + w[(I - 7) & 15] + smallSigma0(w[(I - 15) & 15]);
    }
    // g ^ (e & (f ^ g)) picks the bit of f where e is 1 and that of g where e is 0.
    const uint32_t t1 = h + bigSigma1(e) + (g ^ (e & (f ^ g))) + K[I] + w[I & 15];
    // The second term is the bitwise majority of a, b and c.
    const uint32_t t2 = bigSigma0(a) + ((a & b) | (c & (a | b)));
    d += t1;
    h = t1 + t2;
}

// Rounds I to I + 7.
template <int I>
KVX_SHA_INLINE void eightRounds(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e, uint32_t& f,
    uint32_t& g, uint32_t& h, uint32_t w[16])
{
    // Each call passes the names shifted by one place, so the h just written becomes the next
    // round's a. After eight calls the names are back in place, which lets the caller repeat the
    // same argument order.
    round<I>(a, b, c, d, e, f, g, h, w);
    round<I + 1>(h, a, b, c, d, e, f, g, w);
    round<I + 2>(g, h, a, b, c, d, e, f, w);
    round<I + 3>(f, g, h, a, b, c, d, e, w);
    round<I + 4>(e, f, g, h, a, b, c, d, w);
    round<I + 5>(d, e, f, g, h, a, b, c, w);
    round<I + 6>(c, d, e, f, g, h, a, b, w);
    round<I + 7>(b, c, d, e, f, g, h, a, w);
}

} // namespace

namespace {

void compressPortable(uint32_t state[8], const uint8_t block[64])
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = loadBigEndian(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    eightRounds<0>(a, b, c, d, e, f, g, h, w);
    eightRounds<8>(a, b, c, d, e, f, g, h, w);
    eightRounds<16>(a, b, c, d, e, f, g, h, w);
    eightRounds<24>(a, b, c, d, e, f, g, h, w);
    eightRounds<32>(a, b, c, d, e, f, g, h, w);
    eightRounds<40>(a, b, c, d, e, f, g, h, w);
    eightRounds<48>(a, b, c, d, e, f, g, h, w);
    eightRounds<56>(a, b, c, d, e, f, g, h, w);
    // Adding the result to the incoming state, rather than replacing it, chains each block to
    // those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

} // namespace

void mavlink_sha256_compress_portable(uint32_t state[8], const uint8_t* blocks, size_t count)
{
    for (; count; --count, blocks += 64) {
        compressPortable(state, blocks);
    }
}

// Leaves total_bytes and block_used alone, so a caller that comes here directly must supply the
// padding blocks itself and read the state, as computeSignature does.
void mavlink_signing_hash_blocks(mavlink_sha256_ctx* ctx, const uint8_t* blocks, size_t count)
{
    if (!mavlink_sha256_compress_hardware(ctx->state, blocks, count)) {
        mavlink_sha256_compress_portable(ctx->state, blocks, count);
    }
}

void mavlink_signing_hash_block(mavlink_sha256_ctx* ctx, const uint8_t block[64])
{
    mavlink_signing_hash_blocks(ctx, block, 1);
}

// Between calls block_used stays below 64. With 60 bytes pending and 100 arriving, 4 complete the
// pending block, 64 are compressed in place and 32 are stored.
void mavlink_signing_hash_update(mavlink_sha256_ctx* ctx, const void* data, size_t len)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    ctx->total_bytes += len;
    if (ctx->block_used) {
        const size_t take = len < size_t(64 - ctx->block_used) ? len : size_t(64 - ctx->block_used);
        std::memcpy(ctx->block + ctx->block_used, p, take);
        ctx->block_used = uint8_t(ctx->block_used + take);
        p += take;
        len -= take;
        // Still a partial block: it must wait for more data or for the padding.
        if (ctx->block_used < 64) {
            return;
        }
        mavlink_signing_hash_block(ctx, ctx->block);
        ctx->block_used = 0;
    }
    if (len >= 64) {
        mavlink_signing_hash_blocks(ctx, p, len / 64);
        p += len & ~size_t(63);
        len &= 63;
    }
    if (len) {
        std::memcpy(ctx->block, p, len);
        ctx->block_used = uint8_t(len);
    }
}

// The padding goes directly into the block, not through update, so total_bytes remains the message
// length. The state is consumed here; the context needs a new init before another message.
static void finish(mavlink_sha256_ctx* ctx)
{
    const uint64_t bits = ctx->total_bytes * 8;
    // There is always room for this marker, because update never leaves a full block behind.
    ctx->block[ctx->block_used++] = 0x80;
    // The length needs the last 8 bytes. A 55-byte remainder plus the marker ends at 56 and fits;
    // 56 bytes reach 57, so this block is zero-filled and compressed, and the length goes into
    // another.
    if (ctx->block_used > 56) {
        std::memset(ctx->block + ctx->block_used, 0, 64 - ctx->block_used);
        mavlink_signing_hash_block(ctx, ctx->block);
        ctx->block_used = 0;
    }
    std::memset(ctx->block + ctx->block_used, 0, 56 - ctx->block_used);
    for (int i = 0; i < 8; ++i) {
        ctx->block[56 + i] = uint8_t(bits >> (56 - 8 * i));
    }
    mavlink_signing_hash_block(ctx, ctx->block);
    ctx->block_used = 0;
}

// Digest bytes are the state words in order, high byte first, so six bytes take all of state[0]
// and the upper half of state[1].
void mavlink_signing_hash_final(mavlink_sha256_ctx* ctx, uint8_t out[6])
{
    finish(ctx);
    out[0] = uint8_t(ctx->state[0] >> 24);
    out[1] = uint8_t(ctx->state[0] >> 16);
    out[2] = uint8_t(ctx->state[0] >> 8);
    out[3] = uint8_t(ctx->state[0]);
    out[4] = uint8_t(ctx->state[1] >> 24);
    out[5] = uint8_t(ctx->state[1] >> 16);
}

void mavlink_signing_hash_final_full(mavlink_sha256_ctx* ctx, uint8_t out[32])
{
    finish(ctx);
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = uint8_t(ctx->state[i] >> 24);
        out[4 * i + 1] = uint8_t(ctx->state[i] >> 16);
        out[4 * i + 2] = uint8_t(ctx->state[i] >> 8);
        out[4 * i + 3] = uint8_t(ctx->state[i]);
    }
}
