// 32-byte vectors (AVX2, with BMI1, BMI2 and POPCNT) for the few loops that
// earn them: built on x86-64 by GCC and Clang into functions of their own,
// and taken only where the processor has them. Every such loop has a twin of
// 16-byte vectors or none, which leaves the same result.
#pragma once

enum class Vectors { kNarrow, kWide };

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define UPLOADS_WIDE 1
#define UPLOADS_WIDE_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
inline bool HasWideVectors() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt");
}
#else
#define UPLOADS_WIDE 0
inline bool HasWideVectors() { return false; }
#endif

// The widest this processor runs.
inline Vectors BestVectors() { return HasWideVectors() ? Vectors::kWide : Vectors::kNarrow; }
