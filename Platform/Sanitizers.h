// Whether this build runs under the address sanitizer (and its leak checker), for the code that tells them about
// memory they cannot follow themselves.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QEN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEN_ADDRESS_SANITIZER 1
#endif
#endif
