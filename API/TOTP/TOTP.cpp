// The TOTP module's functions and its memory of accepted codes.
#include "API/TOTP/TOTP.h"

#include "API/TOTP/ByteString.h"
#include "API/TOTP/OneTimePassword.h"
#include "API/TOTP/TOTPInternal.h"
#include "Base/Log.h"
#include "Platform/SecureRandom.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>

namespace TOTP {

namespace {

constexpr size_t g_keyBytes = 40;
constexpr uint32_t g_digits = 6;

// The last step in which a code was accepted, per key. Keys are known only by their digest, so the memory holds no
// secret. A verifier must not accept the same one-time password twice (RFC 6238, section 5.2).
struct AcceptedStep {
    ByteString keyDigest;
    uint64_t step = 0;
};

std::mutex g_acceptedMutex;
std::deque<AcceptedStep> g_accepted;

// False when a code of this step or a later one was accepted for the key already; otherwise remembers the step.
bool AcceptOnce(const ByteString& key, uint64_t step)
{
    ByteString digest = Sha1(key);
    std::lock_guard lock(g_acceptedMutex);
    auto found = std::find_if(
        g_accepted.begin(), g_accepted.end(), [&](const AcceptedStep& entry) { return entry.keyDigest == digest; });
    if (found != g_accepted.end()) {
        if (found->step >= step)
            return false;
        g_accepted.erase(found);
    }
    if (g_accepted.size() >= detail::kAcceptedKeysKept)
        g_accepted.pop_front();
    g_accepted.push_back({ std::move(digest), step });
    return true;
}

} // namespace

namespace detail {

int32_t GenerateTOTPAt(const String& key, uint64_t unixSeconds)
{
    return Totp(FromBase32(key), unixSeconds, 0, kTimeStep, g_digits, &HmacSha1);
}

bool ValidateTOTPAt(const String& key, const String& code, uint64_t unixSeconds)
{
    const ByteString bytes = FromBase32(key);
    if (CodeValue(code) != Totp(bytes, unixSeconds, 0, kTimeStep, g_digits, &HmacSha1))
        return false;
    return AcceptOnce(bytes, unixSeconds / kTimeStep);
}

int32_t CodeValue(const String& code)
{
    String digits = code;
    std::erase(digits, ' ');
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    return int32_t(
        std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

String PercentEncode(const String& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    String encoded;
    for (char c : text) {
        const auto byte = uint8_t(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return encoded;
}

} // namespace detail

String GenerateRandomKey()
{
    ByteString bytes(g_keyBytes, 0);
    WipeOnExit wipe(bytes);
    if (!Platform::FillSecureRandom(bytes.data(), bytes.size())) {
        QEN::LogError("Could not draw a key from the system's random source.");
        return {};
    }
    // 40 bytes are exactly 64 characters of 5 bits: no padding.
    return ToBase32(bytes);
}

int32_t GenerateTOTP(const String& key)
{
    return detail::GenerateTOTPAt(key, UnixSecondsNow());
}

String GenerateURL(const String& issuer, const String& account, const String& key)
{
    const String encodedIssuer = detail::PercentEncode(issuer);
    return "otpauth://totp/" + encodedIssuer + ":" + detail::PercentEncode(account) + "?secret=" + key
        + "&issuer=" + encodedIssuer;
}

bool ValidateTOTP(const String& key, const String& code)
{
    return detail::ValidateTOTPAt(key, code, UnixSecondsNow());
}

} // namespace TOTP
