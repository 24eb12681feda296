/*
 * Converts text between UTF-8 and code page 932 with two iconv converters made on first use and
 * shared behind one mutex. Converter::Run wraps iconv and handles each sequence it cannot convert
 * through a stand callback. The Windows ones put the few single bytes Windows maps and iconv's
 * CP932 does not back in, and otherwise emit "?" and skip a character. The strict forms report
 * whether any "?" was written, and FindUnkeptCp932Character uses them one character at a time to
 * find text that does not survive the round trip. Self-contained UTF-8 helpers decode, encode and
 * label code points.
 */
#include "platform/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/run_time_errors.h"

namespace {

// Owns one iconv descriptor; construction throws when the system cannot convert between the two
// encodings.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(kErrNoCp932Converter);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can. At a sequence iconv cannot convert, stand(in, left, out)
    // may put what it stands for into out and give the input bytes it takes; otherwise
    // "?" is written and skipLength(in, left) input bytes are skipped, and clean is false.
    template <typename SkipFn, typename StandFn>
    std::string Run(std::string_view input, SkipFn skipLength, StandFn stand,
                    bool* clean = nullptr) {
        // Resets the shift state, so each call starts clean whatever an earlier call left.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(input.size() * 2 + 8);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        std::array<char, 4096> buffer{};
        // clean may be null when the caller does not care whether any "?" was written.
        if (clean) *clean = true;
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            size_t outLeft = buffer.size();
            const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            // Whatever iconv wrote before stopping is kept in every case, including a full buffer.
            out.append(buffer.data(), buffer.size() - outLeft);
            if (rc != static_cast<size_t>(-1)) break;
            // A full buffer is only a pause: the loop goes on with a fresh buffer from where iconv
            // stopped.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: one unconvertible or cut character.
            size_t skip = stand(in, inLeft, out);
            if (skip == 0) {
                if (clean) *clean = false;
                out.push_back('?');
                skip = skipLength(in, inLeft);
            }
            // At least one byte is always consumed, so the loop cannot stall; never more than what
            // is left.
            skip = std::max<size_t>(1, std::min(inLeft, skip));
            in += skip;
            inLeft -= skip;
            // Clears any half-read state left by the skipped sequence.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

  private:
    iconv_t cd_;
};

// The length a UTF-8 lead byte announces (0xE3 gives 3), cut to what is left; a stray continuation
// byte counts as 1, so each one becomes its own "?".
size_t Utf8SequenceLength(const char* p, size_t left) {
    const auto c = static_cast<unsigned char>(*p);
    size_t n = 1;
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    return std::min(n, left);
}

// A lead byte of 0x81..0x9F or 0xE0..0xFC takes its trail byte with it, so a bad double-byte
// character gives one "?"; at the very last byte only 1 is skipped.
size_t Cp932SequenceLength(const char* p, size_t left) {
    const auto c = static_cast<unsigned char>(*p);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return lead && left >= 2 ? 2 : 1;
}

// The single bytes that code page 932 as Windows defines it reads as characters and
// iconv's CP932 does not, with the characters Windows reads them as.
constexpr std::pair<unsigned char, char32_t> kWindowsSingleBytes[] = {
    {0x80, U'\u0080'}, {0xA0, U'\uF8F0'}, {0xFD, U'\uF8F1'}, {0xFE, U'\uF8F2'}, {0xFF, U'\uF8F3'},
};

// Used where no substitute exists, so every failure becomes "?".
size_t NoStand(const char*, size_t, std::string&) {
    return 0;
}

// A byte of kWindowsSingleBytes where a character starts, read as its character.
size_t WindowsByteStand(const char* in, size_t, std::string& out) {
    // Returns the one byte consumed, or 0 to let the caller write "?".
    for (const auto& [byte, character] : kWindowsSingleBytes) {
        if (static_cast<unsigned char>(*in) != byte) continue;
        AppendUtf8(out, character);
        return 1;
    }
    return 0;
}

// A character of kWindowsSingleBytes, written back as its byte.
size_t WindowsCharacterStand(const char* in, size_t left, std::string& out) {
    size_t length = 0;
    // Returns the length in bytes of the code point read, so the whole UTF-8 sequence is consumed.
    const char32_t c = NextCodePoint(std::string_view(in, left), length);
    for (const auto& [byte, character] : kWindowsSingleBytes) {
        if (c != character) continue;
        out.push_back(static_cast<char>(byte));
        return length;
    }
    return 0;
}

// Serialises every use of the two shared converters, whose iconv state is not safe to share
// between threads.
std::mutex converterMutex;

// A function-local static: if the constructor throws, the next call tries to build it again.
Converter& ToCp932Converter() {
    static Converter converter("CP932", "UTF-8");
    return converter;
}

Converter& FromCp932Converter() {
    static Converter converter("UTF-8", "CP932");
    return converter;
}

// ASCII is the same bytes in CP932: a text of it (a store of issue IDs and watch numbers,
// written at every step of a job) needs no converter.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string ToCp932(std::string_view utf8) {
    // Pure ASCII returns unchanged without taking the lock.
    if (IsAscii(utf8)) return std::string(utf8);
    std::lock_guard lock(converterMutex);
    return ToCp932Converter().Run(utf8, Utf8SequenceLength, WindowsCharacterStand);
}

bool EncodeCp932Strict(std::string_view utf8, std::string& cp932) {
    std::lock_guard lock(converterMutex);
    bool clean = true;
    cp932 = ToCp932Converter().Run(utf8, Utf8SequenceLength, WindowsCharacterStand, &clean);
    return clean;
}

// Encodes and decodes one non-ASCII character at a time and gives the byte offset in utf8 of the
// first that fails or comes back different, or npos. For example U+0080 becomes byte 0x80, which
// the Windows reading gives back and the strict reading refuses.
size_t FindUnkeptCp932Character(std::string_view utf8, Cp932Reading reading) {
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t start = pos;
        // ASCII is the same bytes in CP932.
        if (NextCodePoint(utf8, pos) < 0x80) continue;
        const std::string_view character = utf8.substr(start, pos - start);
        std::string bytes;
        std::string back;
        if (!EncodeCp932Strict(character, bytes)) return start;
        const bool read = reading == Cp932Reading::Windows ? DecodeCp932Windows(bytes, back)
                                                           : DecodeCp932Strict(bytes, back);
        if (!read || back != character) return start;
    }
    return std::string_view::npos;
}

std::string FromCp932(std::string_view cp932) {
    std::lock_guard lock(converterMutex);
    return FromCp932Converter().Run(cp932, Cp932SequenceLength, NoStand);
}

bool DecodeCp932Strict(std::string_view cp932, std::string& utf8) {
    std::lock_guard lock(converterMutex);
    bool clean = true;
    utf8 = FromCp932Converter().Run(cp932, Cp932SequenceLength, NoStand, &clean);
    return clean;
}

bool DecodeCp932Windows(std::string_view cp932, std::string& utf8) {
    std::lock_guard lock(converterMutex);
    bool clean = true;
    utf8 = FromCp932Converter().Run(cp932, Cp932SequenceLength, WindowsByteStand, &clean);
    return clean;
}

// The number of CP932 bytes a code point takes: 1 for ASCII, for code points above U+FFFF, for
// surrogates and for those that cannot be encoded, 2 for the double-byte characters.
int Cp932Width(char32_t codePoint) {
    if (codePoint < 0x80) return 1;
    if (codePoint > 0xFFFF) return 1;
    // One pass over the Basic Multilingual Plane, made on first use.
    static const std::vector<unsigned char> widths = [] {
        // Every entry starts at 1; only code points iconv converts get their measured byte count.
        std::vector<unsigned char> table(0x10000, 1);
        iconv_t cd = iconv_open("CP932", "UTF-32LE");
        for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            // UTF-32LE puts the low byte first: U+3042 is fed as 42 30 00 00.
            unsigned char in[4] = {static_cast<unsigned char>(cp & 0xFF),
                                   static_cast<unsigned char>((cp >> 8) & 0xFF), 0, 0};
            char out[8];
            char* inPtr = reinterpret_cast<char*>(in);
            size_t inLeft = 4;
            char* outPtr = out;
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // The byte count is what iconv wrote: the 8-byte buffer less what it left unused.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
                table[cp] = static_cast<unsigned char>(sizeof out - outLeft);
        }
        iconv_close(cd);
        return table;
    }();
    return widths[codePoint];
}

// Reads the code point starting at pos, which must be below s.size(), and moves pos past it. An
// invalid lead byte gives U+FFFD and advances one byte; a sequence cut short by the end gives
// U+FFFD and moves pos to the end.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
    const auto c = static_cast<unsigned char>(s[pos]);
    size_t n = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++pos;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        n = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3;
        cp = c & 0x07;
    } else {
        ++pos;
        return U'\uFFFD';
    }
    // The last continuation byte would sit at pos + n, so it must lie before the end.
    if (pos + n >= s.size()) {
        pos = s.size();
        return U'\uFFFD';
    }
    for (size_t i = 1; i <= n; ++i) {
        const auto d = static_cast<unsigned char>(s[pos + i]);
        // Stops at the byte that broke the sequence, so that byte is read again as a character of
        // its own.
        if ((d & 0xC0) != 0x80) {
            pos += i;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    pos += n + 1;
    return cp;
}

// Each invalid byte or cut sequence becomes one U+FFFD.
std::u32string Utf8ToCodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) out.push_back(NextCodePoint(utf8, pos));
    return out;
}

// One to four bytes by range: U+00E9 becomes C3 A9 and U+3042 becomes E3 81 82.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string CodePointsToUtf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size() * 3);
    for (char32_t cp : codePoints) AppendUtf8(out, cp);
    return out;
}

// At least four hex digits: U+00E9, U+1F600.
std::string CodePointLabel(char32_t codePoint) {
    char label[16];
    std::snprintf(label, sizeof label, "U+%04X", static_cast<unsigned>(codePoint));
    return label;
}
