// Random material for credentials and ids, drawn from the operating system's
// cryptographically secure source, and a comparison of secrets whose time
// does not depend on where two values first differ.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// `n` bytes from the system's secure random source.
std::string secure_random_bytes(std::size_t n);

// `digits` lowercase hexadecimal digits from the secure source.
std::string secure_random_hex(std::size_t digits);

// Unpadded URL-safe Base64 ("A"-"Z", "a"-"z", "0"-"9", "-", "_").
std::string base64url_unpadded(std::string_view bytes);

// True when both texts are equal.  Every byte of the presented value is
// looked at whatever the stored one holds, so the time taken tells nothing
// about how much of a secret was guessed right.
bool constant_time_equal(std::string_view stored, std::string_view presented);

}  // namespace orvane
