#include "foundation/settei2_file.h"

#include "foundation/error_texts.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/message_box.h"

static constexpr const char* kSettei2ReadTag = "settei2 read";

// Printable ASCII is rotated inside its own range, so the shifted line stays printable
// and valid code page 932; other characters (a Japanese folder name) stay as they are.
static std::string ShiftPrintable(std::string_view text, int amount) {
    constexpr int first = 0x20;
    constexpr int span = 0x7F - 0x20;
    std::string out(text);
    for (char& c : out) {
        const int code = static_cast<unsigned char>(c);
        if (code < first || code >= first + span) continue;
        c = static_cast<char>(first + ((code - first + amount) % span + span) % span);
    }
    return out;
}

std::string EncodeSettei2Line(std::string_view prefix) {
    return ShiftPrintable(prefix, kSettei2Shift);
}

std::string DecodeSettei2Line(std::string_view line) {
    return ShiftPrintable(line, -kSettei2Shift);
}

bool ReadSettei2(std::string& prefix) {
    prefix.clear();
    const std::string path = AppPath() + kSettei2FileName;
    std::string bytes;
    std::string error;
    if (!ReadRegularFile(path, bytes, error)) {
        MsgWarn(kSettei2ReadTag + error);
        return false;
    }
    // A file without even a first line is as unusable as a missing one.
    if (bytes.empty()) {
        MsgWarn(std::string(kSettei2ReadTag) + kErrInputPastEnd);
        return false;
    }
    const size_t end = bytes.find_first_of("\r\n");
    prefix = DecodeSettei2Line(FromCp932(bytes.substr(0, end)));
    return true;
}

std::string GetSettei2() {
    std::string prefix;
    ReadSettei2(prefix);
    return prefix;
}
