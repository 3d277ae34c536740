// The one-time-password functions over what a user or a peer hands them: a base32 key, a typed code, the issuer
// and account of a provisioning URL (four texts split at zero bytes), and a time from the first eight bytes.
#include "FuzzSupport.h"

#include "API/TOTP/ByteString.h"
#include "API/TOTP/TOTP.h"
#include "API/TOTP/TOTPInternal.h"

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size < 8)
        return 0;
    uint64_t time = 0;
    for (int i = 0; i < 8; ++i)
        time = time << 8 | data[i];
    String key;
    String rest;
    String code;
    String issuer;
    String account;
    QENFuzz::Split(QENFuzz::Text(data + 8, size - 8), '\0', key, rest);
    QENFuzz::Split(rest, '\0', code, rest);
    QENFuzz::Split(rest, '\0', issuer, account);

    // Any bytes survive base32 and hexadecimal both ways.
    const TOTP::ByteString raw(key.begin(), key.end());
    if (TOTP::FromBase32(TOTP::ToBase32(raw)) != raw || TOTP::FromHex(TOTP::ToHex(raw)) != raw)
        std::abort();
    try {
        TOTP::FromUnpaddedBase32(key);
    } catch (const std::invalid_argument&) {
    }
    try {
        TOTP::FromHex(key);
    } catch (const std::invalid_argument&) {
    }
    try {
        const int32_t current = TOTP::detail::GenerateTOTPAt(key, time);
        if (current < 0 || current > 999999)
            std::abort();
        TOTP::detail::ValidateTOTPAt(key, code, time);
    } catch (const std::invalid_argument&) {
        // Not base32: the module raises this as a Lua error.
    }
    TOTP::detail::CodeValue(code);
    const String url = TOTP::GenerateURL(issuer, account, "KEY");
    // Percent-encoding leaves no character that could start another parameter.
    const String encoded = TOTP::detail::PercentEncode(account);
    if (encoded.find_first_of("&?=#/: ") != String::npos)
        std::abort();
    (void)url;
    return 0;
}
