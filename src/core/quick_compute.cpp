#include "core/quick_compute.h"

#include <gmp.h>

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>
#include <utility>
#include <vector>

namespace orvane {

namespace {

// ------------------------------------------------------------ big integers

class Int {
public:
    Int() { mpz_init(z_); }
    explicit Int(long v) { mpz_init_set_si(z_, v); }
    Int(const Int& o) { mpz_init_set(z_, o.z_); }
    Int(Int&& o) noexcept {
        mpz_init(z_);
        mpz_swap(z_, o.z_);
    }
    Int& operator=(Int o) noexcept {
        mpz_swap(z_, o.z_);
        return *this;
    }
    ~Int() { mpz_clear(z_); }
    mpz_ptr get() { return z_; }
    mpz_srcptr get() const { return z_; }
    int sign() const { return mpz_sgn(z_); }
    std::size_t bits() const { return sign() == 0 ? 0 : mpz_sizeinbase(z_, 2); }

private:
    mpz_t z_;
};

// A failure anywhere in the evaluation: no answer.
struct NoAnswer {};

[[noreturn]] void fail() { throw NoAnswer{}; }

// a / b correctly rounded to the nearest double (ties to even), as the
// exact quotient would round; nothing when it is beyond a double's range.
double ratio_to_double(const Int& a, const Int& b) {
    if (b.sign() == 0) fail();
    if (a.sign() == 0) return b.sign() < 0 ? -0.0 : 0.0;
    const bool negative = (a.sign() < 0) != (b.sign() < 0);
    Int A, B;
    mpz_abs(A.get(), a.get());
    mpz_abs(B.get(), b.get());
    if (A.bits() <= 53 && B.bits() <= 53) {
        // Both convert exactly, and one IEEE division rounds correctly.
        const double q = mpz_get_d(A.get()) / mpz_get_d(B.get());
        return negative ? -q : q;
    }
    // Scale so the whole quotient has at least 55 bits, then round by hand
    // with the remainder folded into the lowest bit.
    const long k = 55 - (static_cast<long>(A.bits()) - static_cast<long>(B.bits()));
    if (k >= 0)
        mpz_mul_2exp(A.get(), A.get(), static_cast<mp_bitcnt_t>(k));
    else
        mpz_mul_2exp(B.get(), B.get(), static_cast<mp_bitcnt_t>(-k));
    Int Q, R;
    mpz_tdiv_qr(Q.get(), R.get(), A.get(), B.get());
    if (R.sign() != 0) mpz_setbit(Q.get(), 0);
    const long drop = static_cast<long>(Q.bits()) - 53;
    Int mant, rest;
    mpz_tdiv_q_2exp(mant.get(), Q.get(), static_cast<mp_bitcnt_t>(drop));
    mpz_tdiv_r_2exp(rest.get(), Q.get(), static_cast<mp_bitcnt_t>(drop));
    Int half;
    mpz_setbit(half.get(), static_cast<mp_bitcnt_t>(drop - 1));
    const int c = mpz_cmp(rest.get(), half.get());
    if (c > 0 || (c == 0 && mpz_odd_p(mant.get()))) mpz_add_ui(mant.get(), mant.get(), 1);
    const double q = std::ldexp(mpz_get_d(mant.get()), static_cast<int>(drop - k));
    if (!std::isfinite(q)) fail();
    return negative ? -q : q;
}

double to_double(const Int& a) { return ratio_to_double(a, Int(1)); }

void check_size(const Int& a) {
    if (a.bits() > kComputeMaxBits) fail();
}

// ------------------------------------------------------------------ values

struct Value {
    bool whole = false;  // an exact whole number in `n`, else the double `d`
    Int n;
    double d = 0.0;
};

Value of_double(double d) {
    Value v;
    v.d = d;
    return v;
}

Value of_int(Int n) {
    check_size(n);
    Value v;
    v.whole = true;
    v.n = std::move(n);
    return v;
}

double as_double(const Value& v) { return v.whole ? to_double(v.n) : v.d; }

// Remainder and floor division of doubles: the remainder takes the sign of
// the divisor, the quotient rounds down.
double float_mod(double x, double y) {
    if (y == 0.0) fail();
    double m = std::fmod(x, y);
    if (m != 0.0) {
        if ((y < 0) != (m < 0)) m += y;
    } else {
        m = std::copysign(0.0, y);
    }
    return m;
}

double float_floordiv(double x, double y) {
    if (y == 0.0) fail();
    double m = std::fmod(x, y);
    double div = (x - m) / y;
    if (m != 0.0 && ((y < 0) != (m < 0))) div -= 1.0;
    if (div != 0.0) {
        double fl = std::floor(div);
        if (div - fl > 0.5) fl += 1.0;
        return fl;
    }
    return std::copysign(0.0, x / y);
}

double float_pow(double x, double y) {
    if (y == 0.0) return 1.0;
    if (x == 0.0 && y < 0.0) fail();
    if (x < 0.0 && y != std::floor(y)) fail();  // not a real number
    const double r = std::pow(x, y);
    if (!std::isfinite(r) && std::isfinite(x) && std::isfinite(y)) fail();
    return r;
}

Value power(const Value& a, const Value& b) {
    if (a.whole && b.whole) {
        if (b.n.sign() >= 0) {
            if (mpz_cmp_ui(b.n.get(), kComputeMaxExponent) > 0) fail();
            const unsigned long e = mpz_get_ui(b.n.get());
            const std::size_t base_bits = a.n.bits();
            if (base_bits > 1 && (base_bits - 1) * e >= kComputeMaxBits) fail();
            Int r;
            mpz_pow_ui(r.get(), a.n.get(), e);
            return of_int(std::move(r));
        }
        return of_double(float_pow(to_double(a.n), to_double(b.n)));
    }
    return of_double(float_pow(as_double(a), as_double(b)));
}

double ratio_or_div(const Value& a, const Value& b) {
    if (a.whole && b.whole) return ratio_to_double(a.n, b.n);
    const double y = as_double(b);
    if (y == 0.0) fail();
    return as_double(a) / y;
}

Value binary(char op, const Value& a, const Value& b) {
    if (op == '/') return of_double(ratio_or_div(a, b));
    if (op == 'p') return power(a, b);
    if (a.whole && b.whole) {
        Int r;
        switch (op) {
            case '+': mpz_add(r.get(), a.n.get(), b.n.get()); break;
            case '-': mpz_sub(r.get(), a.n.get(), b.n.get()); break;
            case '*': mpz_mul(r.get(), a.n.get(), b.n.get()); break;
            case 'f':
                if (b.n.sign() == 0) fail();
                mpz_fdiv_q(r.get(), a.n.get(), b.n.get());
                break;
            case '%':
                if (b.n.sign() == 0) fail();
                mpz_fdiv_r(r.get(), a.n.get(), b.n.get());
                break;
            default: fail();
        }
        return of_int(std::move(r));
    }
    const double x = as_double(a);
    const double y = as_double(b);
    switch (op) {
        case '+': return of_double(x + y);
        case '-': return of_double(x - y);
        case '*': return of_double(x * y);
        case 'f': return of_double(float_floordiv(x, y));
        case '%': return of_double(float_mod(x, y));
        default: fail();
    }
}

// ----------------------------------------------------------------- parsing

// Operators as one character each: "//" is 'f', "**" is 'p'.
struct Token {
    enum Kind { Number, Op, Open, Close, End } kind = End;
    char op = 0;
    std::string_view text;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
        Token t;
        if (is_digit(c) || c == '.') {
            std::size_t j = i;
            while (j < s.size() && (is_digit(s[j]) || s[j] == '.')) ++j;
            t.kind = Token::Number;
            t.text = s.substr(i, j - i);
            i = j;
        } else if (c == '(' || c == ')') {
            t.kind = c == '(' ? Token::Open : Token::Close;
            ++i;
        } else if ((c == '*' || c == '/') && i + 1 < s.size() && s[i + 1] == c) {
            t.kind = Token::Op;
            t.op = c == '*' ? 'p' : 'f';
            i += 2;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%') {
            t.kind = Token::Op;
            t.op = c;
            ++i;
        } else {
            fail();
        }
        out.push_back(t);
    }
    out.push_back(Token{});
    return out;
}

Value number(std::string_view text) {
    const std::size_t points = static_cast<std::size_t>(std::count(text.begin(), text.end(), '.'));
    if (points > 1 || text == ".") fail();
    if (points == 1) {
        double d = 0.0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) fail();
        return of_double(d);
    }
    // "07" is no number; "0" and "00" are.
    if (text.size() > 1 && text.front() == '0' && text.find_first_not_of('0') != std::string_view::npos) fail();
    if (text.size() > kComputeMaxBits) fail();  // more digits than bits: surely too large
    Int n;
    if (mpz_set_str(n.get(), std::string(text).c_str(), 10) != 0) fail();
    return of_int(std::move(n));
}

// sum: term (("+" | "-") term)*
// term: factor (("*" | "/" | "//" | "%") factor)*
// factor: ("+" | "-") factor | power
// power: atom ("**" factor)?
// atom: number | "(" sum ")"
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    Value whole() {
        Value v = sum();
        if (t_[i_].kind != Token::End) fail();
        return v;
    }

private:
    static constexpr int kMaxDepth = 512;  // unary signs and powers in a chain

    bool at_op(char op) const { return t_[i_].kind == Token::Op && t_[i_].op == op; }

    Value sum() {
        Value v = term();
        while (at_op('+') || at_op('-')) {
            const char op = t_[i_++].op;
            v = binary(op, v, term());
        }
        return v;
    }

    Value term() {
        Value v = factor();
        while (at_op('*') || at_op('/') || at_op('f') || at_op('%')) {
            const char op = t_[i_++].op;
            v = binary(op, v, factor());
        }
        return v;
    }

    Value factor() {
        if (++depth_ > kMaxDepth) fail();
        Value v;
        if (at_op('+') || at_op('-')) {
            const char op = t_[i_++].op;
            v = factor();
            if (op == '-') {
                if (v.whole)
                    mpz_neg(v.n.get(), v.n.get());
                else
                    v.d = -v.d;
            }
        } else {
            v = atom();
            if (at_op('p')) {
                ++i_;
                v = power(v, factor());
            }
        }
        --depth_;
        return v;
    }

    Value atom() {
        const Token& t = t_[i_];
        if (t.kind == Token::Number) {
            ++i_;
            return number(t.text);
        }
        if (t.kind != Token::Open) fail();
        if (++nesting_ > kComputeMaxNesting) fail();
        ++i_;
        Value v = sum();
        if (t_[i_].kind != Token::Close) fail();
        ++i_;
        --nesting_;
        return v;
    }

    std::vector<Token> t_;
    std::size_t i_ = 0;
    int depth_ = 0;
    int nesting_ = 0;
};

// -------------------------------------------------------------- formatting

std::string general6(double d) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
    if (r.ec != std::errc()) fail();
    return std::string(buf, r.ptr);
}

std::string format_double(double d) {
    if (!std::isfinite(d)) fail();
    if (d == std::trunc(d)) {
        // A whole value in plain digits, however large.
        mpz_t z;
        mpz_init_set_d(z, d);
        std::string out(mpz_sizeinbase(z, 10) + 2, '\0');
        mpz_get_str(out.data(), 10, z);
        out.resize(std::char_traits<char>::length(out.c_str()));
        mpz_clear(z);
        return out;
    }
    // Round to 4 decimals on the exact stored value (ties to even), then
    // 6 significant digits.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 4);
    if (r.ec != std::errc()) fail();
    double rounded = 0.0;
    const auto back = std::from_chars(buf, r.ptr, rounded);
    if (back.ec != std::errc()) fail();
    return general6(rounded);
}

std::string format_value(const Value& v) {
    if (!v.whole) return format_double(v.d);
    return general6(to_double(v.n));
}

// ------------------------------------------------------------------- forms

std::optional<double> decimal(const std::string& text) {
    double d = 0.0;
    const char* b = text.data();
    const char* e = b + text.size();
    if (text.find_first_of("0123456789") == std::string::npos) return std::nullopt;
    const auto [end, ec] = std::from_chars(b, e, d);
    if (ec != std::errc() || end != e || !std::isfinite(d)) return std::nullopt;
    return d;
}

struct Unit {
    const char* word;
    int family;  // 0 length (metre), 1 mass (gram)
    double size;
};

constexpr Unit kUnits[] = {
    {"mm", 0, 0.001},     {"cm", 0, 0.01},       {"m", 0, 1.0},          {"meter", 0, 1.0},
    {"meters", 0, 1.0},   {"metre", 0, 1.0},     {"metres", 0, 1.0},     {"km", 0, 1000.0},
    {"in", 0, 0.0254},    {"inch", 0, 0.0254},   {"inches", 0, 0.0254},  {"ft", 0, 0.3048},
    {"foot", 0, 0.3048},  {"feet", 0, 0.3048},   {"yd", 0, 0.9144},      {"yard", 0, 0.9144},
    {"yards", 0, 0.9144}, {"mi", 0, 1609.344},   {"mile", 0, 1609.344},  {"miles", 0, 1609.344},
    {"mg", 1, 0.001},     {"g", 1, 1.0},         {"gram", 1, 1.0},       {"grams", 1, 1.0},
    {"kg", 1, 1000.0},    {"kilo", 1, 1000.0},   {"kilos", 1, 1000.0},   {"kilogram", 1, 1000.0},
    {"kilograms", 1, 1000.0}, {"oz", 1, 28.3495}, {"ounce", 1, 28.3495}, {"ounces", 1, 28.3495},
    {"lb", 1, 453.592},   {"lbs", 1, 453.592},   {"pound", 1, 453.592},  {"pounds", 1, 453.592},
};

const Unit* unit(const std::string& word) {
    for (const Unit& u : kUnits)
        if (word == u.word) return &u;
    return nullptr;
}

const std::regex& temperature_form() {
    static const std::regex re("^(-?[0-9.]+)\\s*(?:\xC2\xB0)?\\s*([cf])\\s*(?:to|in)\\s*(?:\xC2\xB0)?\\s*([cf])$");
    return re;
}
const std::regex& unit_form() {
    static const std::regex re("^(-?[0-9.]+)\\s*([a-z]+)\\s*(?:to|in)\\s*([a-z]+)$");
    return re;
}
const std::regex& percent_form() {
    static const std::regex re("^(-?[0-9.]+)\\s*%\\s*(of|off|on)\\s*(-?[0-9.]+)$");
    return re;
}

std::string upper(const std::string& letter) { return letter == "c" ? "C" : "F"; }

std::optional<std::string> compute(const std::string& q) {
    std::smatch m;
    if (std::regex_match(q, m, temperature_form())) {
        const auto value = decimal(m[1].str());
        if (!value) return std::nullopt;
        const std::string from = m[2].str();
        const std::string to = m[3].str();
        double result = *value;
        if (from == "c" && to == "f") result = *value * 9.0 / 5.0 + 32.0;
        if (from == "f" && to == "c") result = (*value - 32.0) * 5.0 / 9.0;
        return format_double(*value) + "\xC2\xB0" + upper(from) + " = " + format_double(result) + "\xC2\xB0" +
               upper(to);
    }
    if (std::regex_match(q, m, unit_form())) {
        const auto value = decimal(m[1].str());
        if (!value) return std::nullopt;
        const Unit* a = unit(m[2].str());
        const Unit* b = unit(m[3].str());
        if (a && b && a->family == b->family) {
            const double result = *value * a->size / b->size;
            return format_double(*value) + " " + m[2].str() + " = " + format_double(result) + " " + m[3].str();
        }
    }
    if (std::regex_match(q, m, percent_form())) {
        const auto pct = decimal(m[1].str());
        const auto base = decimal(m[3].str());
        if (!pct || !base) return std::nullopt;
        const double part = *base * *pct / 100.0;
        const std::string word = m[2].str();
        if (word == "of") return format_double(*pct) + "% of " + format_double(*base) + " = " + format_double(part);
        if (word == "off")
            return format_double(*base) + " - " + format_double(*pct) + "% = " + format_double(*base - part) +
                   "  (save " + format_double(part) + ")";
        return format_double(*base) + " + " + format_double(*pct) + "% = " + format_double(*base + part);
    }
    // Arithmetic.
    std::string expr;
    expr.reserve(q.size());
    for (std::size_t i = 0; i < q.size(); ++i) {
        const char c = q[i];
        if (c == '^') {
            expr += "**";
        } else if (c == 'x') {
            expr += '*';
        } else if (q.compare(i, 2, "\xC3\x97") == 0) {  // ×
            expr += '*';
            ++i;
        } else if (q.compare(i, 2, "\xC3\xB7") == 0) {  // ÷
            expr += '/';
            ++i;
        } else {
            expr += c;
        }
    }
    bool has_op = false;
    for (const char c : expr) {
        if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%') {
            has_op = true;
        } else if (!is_digit(c) && c != '.' && !is_blank(c) && c != '(' && c != ')') {
            return std::nullopt;
        }
    }
    if (!has_op) return std::nullopt;
    Parser parser(tokenize(expr));
    return format_value(parser.whole());
}

}  // namespace

std::optional<std::string> try_compute(std::string_view text) {
    try {
        QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toLower();
        qsizetype end = q.size();
        while (end > 0 && (q[end - 1] == u'=' || q[end - 1] == u'?')) --end;
        q = q.left(end).trimmed();
        if (q.isEmpty()) return std::nullopt;
        return compute(q.toStdString());
    } catch (...) {
        // Every failure inside, of any kind, is simply no answer.
        return std::nullopt;
    }
}

}  // namespace orvane
