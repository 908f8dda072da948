// Flushes denormal numbers to zero for the lifetime of the object (x86 SSE control register), so that
// filter state decaying towards zero after the sound stops costs no more than sound does.
#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define KVOR_HAVE_MXCSR 1
#endif

class DenormalFlush
{
public:
    explicit DenormalFlush(bool on) noexcept
    {
#if defined(KVOR_HAVE_MXCSR)
        saved_ = _mm_getcsr();
        if (on)
            _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
#else
        (void)on;
#endif
    }
    ~DenormalFlush()
    {
#if defined(KVOR_HAVE_MXCSR)
        _mm_setcsr(saved_);
#endif
    }
    DenormalFlush(const DenormalFlush&) = delete;
    DenormalFlush& operator=(const DenormalFlush&) = delete;

private:
#if defined(KVOR_HAVE_MXCSR)
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved_ = 0;
#endif
};
