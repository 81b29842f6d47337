#pragma once

// What the build allows a test to assert. Sanitizers and unoptimised builds slow everything several
// times over, so times are asserted only in an optimised build without them (elsewhere they are
// printed); and the sanitizers bring their own allocator, which mallinfo2 does not see.
inline constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

inline constexpr bool kTimesHold =
#if defined(NDEBUG)
    !kSanitized;
#else
    false;
#endif

// Qt paints a shown window partly on threads of its own pool, handing the work over through locks
// the thread checker cannot see (Qt is not built for it), so it reports races inside Qt. Under it
// the windows stay hidden, as in the other end-to-end tests; the program's own threads are what
// it checks.
inline constexpr bool kWindowsShown =
#if defined(__SANITIZE_THREAD__)
    false;
#else
    true;
#endif
