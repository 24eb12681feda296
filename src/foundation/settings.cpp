#include "foundation/settings.h"

#include <ctime>
#include <utility>

#include "foundation/settings_fields.h"
#include "foundation/text_utils.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/message_box.h"
#include "platform/printers.h"

namespace {

std::string SetteiPath() {
    return AppPath() + kSetteiFileName;
}

std::string YearStartText(std::chrono::year_month_day today) {
    // The rise and fall rates start with the calendar year, but in its first quarter a
    // year has too few bars to compare, so the previous year is taken.
    auto year = today.year();
    if (today.month() <= std::chrono::March) --year;
    return FormatSlashDate(year / std::chrono::January / 1);
}

// The code-page code of one character: a single byte as 0-255, a double-byte character
// as its two-byte code read as a signed 16-bit value. False for a character the code page
// has no code for: stored as "?", it would sign in as another ID.
bool CharCode(char32_t c, int32_t& code) {
    std::string utf8;
    AppendUtf8(utf8, c);
    std::string bytes;
    if (!EncodeCp932Strict(utf8, bytes)) return false;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    code = bytes.size() == 1
               ? b0
               : static_cast<int16_t>((b0 << 8) | static_cast<unsigned char>(bytes[1]));
    return true;
}

// The character a code stands for, as Windows reads the code page; false when the code is
// no character of the code page.
bool CodeChar(int64_t code, std::string& utf8) {
    if (code < -32768 || code > 65535) return false;
    const auto value = static_cast<uint32_t>(code) & 0xFFFF;
    std::string bytes;
    if (value > 0xFF) bytes.push_back(static_cast<char>(value >> 8));
    bytes.push_back(static_cast<char>(value & 0xFF));
    return DecodeCp932Windows(bytes, utf8) && Utf8ToCodePoints(utf8).size() == 1;
}

// False, with saved part-written, for a character without a code.
bool EncodeLogonText(std::u32string chars, SavedLogonArray& saved) {
    chars.resize(kLogonLength, U' ');
    for (int i = 1; i <= kLogonLength; ++i) {
        int32_t code = 0;
        if (!CharCode(chars[i - 1], code)) return false;
        saved[i] = code + kLogonKey;
    }
    return true;
}

bool DecodeLogonText(const SavedLogonArray& saved, std::string& text) {
    std::string out;
    for (int i = 1; i <= kLogonLength; ++i) {
        std::string ch;
        if (!CodeChar(static_cast<int64_t>(saved[i]) - kLogonKey, ch)) return false;
        out += ch;
    }
    // The saved pair is shown in the sign-in boxes, and read as they keep a text.
    text = TrimSpaces(DrawnBoxText(out));
    return true;
}

}  // namespace

std::chrono::year_month_day SetteiToday() {
    const auto& fixed = Settei().FixedToday;
    if (fixed) return *fixed;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year{local.tm_year + 1900} /
           std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(local.tm_mday)};
}

void ApplySetteiDefaults(SetteiRecord& record, std::chrono::year_month_day today) {
    for (const SetteiField& f : SetteiFields()) {
        if (f.Default == SetteiDefault::Keep) continue;
        switch (f.Type) {
            case SetteiFieldType::Integer:
                *SetteiInteger(record, f.Name) = static_cast<int16_t>(f.DefaultValue);
                break;
            case SetteiFieldType::Long:
                *SetteiLong(record, f.Name) = f.DefaultValue;
                break;
            case SetteiFieldType::Text: {
                record.KeptTexts.erase(f.Name);
                std::string& text = *SetteiText(record, f.Name);
                if (f.Default == SetteiDefault::Today) {
                    text = FormatSlashDate(today);
                } else if (f.Default == SetteiDefault::YearStart) {
                    text = YearStartText(today);
                } else {
                    text = f.DefaultText;
                }
                break;
            }
            case SetteiFieldType::LongArray:
                break;
        }
    }
}

bool StoreLogon(const LogonPair& logon, UserSettei& user) {
    const std::u32string id = Utf8ToCodePoints(TrimSpaces(logon.UserId));
    const std::u32string password = Utf8ToCodePoints(TrimSpaces(logon.Password));
    // Refused before anything changes, so the saved sign-in stays whole.
    if (id.size() > kLogonLength || password.size() > kLogonLength) return false;
    // Coded into copies: a character without a code leaves the saved sign-in as it was.
    SavedLogonArray savedId = user.SavedUserId;
    SavedLogonArray savedPassword = user.SavedPassword;
    if (!EncodeLogonText(id, savedId) || !EncodeLogonText(password, savedPassword)) return false;
    user.SavedUserId = savedId;
    user.SavedPassword = savedPassword;
    return true;
}

bool RestoreLogon(const UserSettei& user, LogonPair& logon) {
    LogonPair restored;
    if (!DecodeLogonText(user.SavedUserId, restored.UserId)) return false;
    if (!DecodeLogonText(user.SavedPassword, restored.Password)) return false;
    logon = std::move(restored);
    return true;
}

bool ScrambleLogon(int direction, LogonPair& logon) {
    UserSettei& user = Settei().Record.UserSettei;
    if (direction == -1) return StoreLogon(logon, user);
    if (direction == 0) return RestoreLogon(user, logon);
    return false;
}

void InitSettei(LogonPair& logon) {
    ApplySetteiDefaults(Settei().Record, SetteiToday());
    logon = {};
}

void LoadSettei(LogonPair& logon) {
    const std::string path = SetteiPath();
    if (!FileExists(path)) {
        InitSettei(logon);
        return;
    }
    // Read into a copy so that a bad file never leaves a half-read record behind.
    std::string image;
    SetteiRecord loaded;
    LogonPair restored;
    // Only a file that is cut short or unreadable, or that fails the two validity tests
    // of the image (the sign-in restores, the kagi display count is set), is given up.
    std::string error;
    if (!ReadRegularFile(path, image, error) || !DecodeSetteiImage(image, loaded) ||
        !RestoreLogon(loaded.UserSettei, restored) || loaded.DefaultDisplayCount[0] == 0) {
        // Something other than a file (a FIFO, a folder) is kept, not deleted.
        const std::string kept = SetAsideIfNotRegular(path);
        if (!kept.empty()) MsgWarn(error + kept);
        logon = {};
        ResetSettei(logon);
        return;
    }
    // One value out of its range costs that setting only: it takes its default in memory,
    // and the file keeps it until the next save.
    SettleSetteiRanges(loaded);
    // The text conditions are shown in the compound search's boxes: a condition saved with a
    // character the box draws as a blank (a NUL, a line end) is read as the box keeps it, so
    // that the list at start-up and every search look for what the box shows.
    for (ItemValue* condition : {&loaded.SearchSettei.Name, &loaded.SearchSettei.Memo})
        condition->Text = DrawnBoxText(condition->Text);
    Settei().Record = std::move(loaded);
    logon = std::move(restored);
}

bool SaveSettei(const LogonPair& logon) {
    // A sign-in that cannot be stored (too long, or with a character without a code) leaves
    // the one saved before. The windows where a pair to be saved is typed refuse such a pair
    // there; one reaches here only from a start-up sign-in the user chose not to save.
    SetteiRecord& record = Settei().Record;
    StoreLogon(logon, record.UserSettei);
    std::string image;
    std::string error;
    // The file holds the saved sign-in: only its owner may read it.
    if (!EncodeSetteiImage(record, image, error) ||
        !WriteFileAtomically(SetteiPath(), image, error, 0600)) {
        MsgWarn(error);
        return false;
    }
    return true;
}

void ResetSettei(LogonPair& logon) {
    // A file that is already gone needs no deleting, and one the user made read-only is kept
    // as every write keeps it; the defaults are loaded either way.
    std::string error;
    if (!RemoveFileUnlessProtected(SetteiPath(), error)) MsgWarn(error);
    MsgWarn("設定する必要があります");
    InitSettei(logon);
    MsgInfo("初期設定を読み込みました。");
}

void CopySetteiFlags(std::array<int32_t, kDisplayKinds>& displayCount) {
    const auto& counts = Settei().Record.DefaultDisplayCount;
    for (int i = 0; i < kDisplayKinds; ++i) displayCount[i] = counts[i];
}

void InitPrintSettei() {
    const PrintSettei& saved = Settei().Record.PrintSettei;
    PrintSettei& job = Settei().PrintJob;
    job.CBO_Size = saved.CBO_Size;
    job.CBO_方法 = saved.CBO_方法;
    job.OPT_縦 = saved.OPT_縦;
    job.OPT_横 = saved.OPT_横;
    job.OPT_All = saved.OPT_All;
    job.OPT_Choice = saved.OPT_Choice;
    job.TXT_Count = saved.TXT_Count;
    ListPrinters();
}

void ListPrinters() {
    const InstalledPrinters list = QueryPrinters();
    SetteiState& state = Settei();
    int16_t& chosen = state.Record.PrintSettei.CBO_Printer;
    state.PrinterNames.clear();
    for (size_t i = 0; i < list.Printers.size(); ++i) {
        const PrinterEntry& printer = list.Printers[i];
        // Without the system's default name, the printer's own attributes tell.
        const bool isDefault =
            list.DefaultName.empty() ? printer.DefaultAttribute : printer.Name == list.DefaultName;
        if (isDefault) chosen = static_cast<int16_t>(i);
        state.PrinterNames.push_back(printer.Name);
    }
    // Without a default the saved index stays, even past the list: a printer switched off
    // for now gets its place back on the next run. Whoever prints checks the index against
    // PrinterNames and keeps the current printer when it is off the list.
    state.PrintJob.CBO_Printer = chosen;
}
