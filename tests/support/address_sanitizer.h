// Whether this test program is built under AddressSanitizer: a few checks of memory and of
// real time are out of reach of its slower, larger runs.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PK_ADDRESS_SANITIZER 1
#endif
#endif

namespace pk_test {

#ifdef PK_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace pk_test
