#include "portfolio/cp932_file.h"

#include <stdexcept>

#include "foundation/error_texts.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"

namespace {

// Where the line that starts at start ends, its line end included.
size_t PastLineEnd(std::string_view bytes, size_t start) {
    const size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) return bytes.size();
    return bytes.substr(end, 2) == "\r\n" ? end + 2 : end + 1;
}

}  // namespace

std::string ReadCp932File(const std::string& path) {
    std::string bytes;
    std::string error;
    if (!ReadRegularFile(path, bytes, error)) throw std::runtime_error(error);
    std::string text;
    if (!DecodeCp932Strict(bytes, text)) throw std::runtime_error(kErrTypeMismatch);
    return text;
}

std::string ReadCp932Lines(const std::string& path, bool& complete) {
    std::string bytes;
    std::string error;
    if (!ReadRegularFile(path, bytes, error)) throw std::runtime_error(error);
    std::string text;
    std::string line;
    complete = true;
    // CR and LF are never the second byte of a character, so the lines split on bytes.
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = PastLineEnd(bytes, start);
        if (!DecodeCp932Strict(std::string_view(bytes).substr(start, end - start), line)) {
            complete = false;
            break;
        }
        text += line;
        start = end;
    }
    return text;
}

void WriteCp932File(const std::string& path, const std::string& text) {
    std::string error;
    if (!WriteFileAtomically(path, ToCp932(text), error)) throw std::runtime_error(error);
}
