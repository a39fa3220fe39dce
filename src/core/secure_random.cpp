#include "core/secure_random.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <cstdint>

namespace orvane {

std::string secure_random_bytes(std::size_t n) {
    std::string out(n, '\0');
    QRandomGenerator* g = QRandomGenerator::system();
    std::size_t i = 0;
    while (i < n) {
        const quint32 word = g->generate();
        for (int k = 0; k < 4 && i < n; ++k, ++i)
            out[i] = static_cast<char>((word >> (8 * k)) & 0xFFu);
    }
    return out;
}

std::string secure_random_hex(std::size_t digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string bytes = secure_random_bytes((digits + 1) / 2);
    std::string out;
    out.reserve(digits);
    for (unsigned char b : bytes) {
        if (out.size() < digits) out += kHex[b >> 4];
        if (out.size() < digits) out += kHex[b & 0x0F];
    }
    return out;
}

std::string base64url_unpadded(std::string_view bytes) {
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

bool constant_time_equal(std::string_view stored, std::string_view presented) {
    // A length difference is folded in rather than answered early; the loop
    // runs over the presented value, whose length the caller already knows.
    std::uint64_t diff = static_cast<std::uint64_t>(stored.size() ^ presented.size());
    const std::size_t n = stored.size();
    for (std::size_t i = 0; i < presented.size(); ++i) {
        const unsigned char s = n ? static_cast<unsigned char>(stored[i % n]) : 0u;
        diff |= static_cast<unsigned char>(s ^ static_cast<unsigned char>(presented[i]));
    }
    return diff == 0;
}

}  // namespace orvane
