#pragma once
// SSE2 code in builds that compile it in (every x86-64 build), and in
// 32-bit x86 builds for processors that may lack it (the Windows build):
// there only in functions marked TOVRIK_SSE2, called where Sse2() says the
// processor has it. Those functions realign their stack, which 32-bit
// Windows keeps at 4 bytes while SSE2 spills need 16.
#if defined(__SSE2__)
#include <emmintrin.h>
#define TOVRIK_HAVE_SSE2 1
#define TOVRIK_SSE2
#elif defined(__GNUC__) && defined(__i386__)
#include <emmintrin.h>
#define TOVRIK_HAVE_SSE2 1
#define TOVRIK_SSE2 __attribute__((target("sse2"), force_align_arg_pointer))
#else
#define TOVRIK_HAVE_SSE2 0
#endif

namespace base {

#if TOVRIK_HAVE_SSE2
inline bool Sse2() {
#if defined(__SSE2__)
    return true;
#else
    static const bool has = __builtin_cpu_supports("sse2");
    return has;
#endif
}
#endif

}  // namespace base
