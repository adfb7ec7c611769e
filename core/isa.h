#pragma once
// The instructions a piece of the scanners is built for. The block forms are built twice
// (core/CMakeLists.txt): for any x86-64, and for processors with AVX2, BMI1 and 2 and POPCNT,
// chosen by the processor at the start (core/blockchoice.cpp). The scanners' inline functions
// live in a namespace of their build, so that the linker never takes one build's copy for the
// other's: a copy with AVX2 in it would stop the program on an older processor.
// The forms alone on 100 MB of the benchmark's files in memory (one core, best of three, the two
// builds taking turns), MB/s portable and wide, where POPCNT counts a mask's bits in one
// instruction, BMI2's pdep finds the bit of a rank, and AVX2 makes a 64-byte mask from two loads:
// UTF-8 appending cut to 20 2489 and 3823, deleting at columns 5 to 14 2029 and 2388, cutting
// there 1965 and 2274, cutting at a text of two bytes 6775 and 8916; Windows-1251 CR LF deleting
// 3761 and 3917, appending cut to 20 5103 and 5376, cutting at two bytes 5023 and 9534.
#if defined(__AVX2__) && defined(__BMI2__) && defined(__POPCNT__)
#define LINOTVOR_INSTRUCTIONS wide
#define LINOTVOR_WIDE_INSTRUCTIONS 1
#else
#define LINOTVOR_INSTRUCTIONS portable
#define LINOTVOR_WIDE_INSTRUCTIONS 0
#endif
