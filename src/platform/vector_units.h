// The wider vector units of the processor the program runs on, beyond the
// SSE2 it is built for: asked at run time, so that one program runs on every
// x86 processor and takes AVX2 steps where the processor has them.
#pragma once

// Whether kernels for AVX2 are built in: on x86 with SSE2, where the compiler
// can build a function for a wider unit than the rest of the program.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && defined(__SSE2__)
#define SAMPLECONV_AVX2_KERNELS 1
// What the AVX2 kernels are built for.
#define SAMPLECONV_AVX2_TARGET gnu::target("avx2,bmi,bmi2")
#else
#define SAMPLECONV_AVX2_KERNELS 0
#endif

// Whether this processor runs the AVX2 kernels: AVX2 and the bit steps (BMI1,
// BMI2) they are built with, each as the system enables it.
inline bool runsAvx2Kernels() {
#if SAMPLECONV_AVX2_KERNELS
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}
