#include "foundation/text_stores.h"

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/error_texts.h"
#include "foundation/text_utils.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/message_box.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

struct StoreKind {
    const char* Name;  // as the user knows the store: the list's column
    const char* FileName;
    const char* ReadTag;
    const char* WriteTag;
    std::string TextStoreState::*Text;
    bool TextStoreState::*Unread;
    std::string (*Keep)(std::string_view fileText);
    std::string (*FileText)(std::string_view text);
};

// The watch-number reader shares the memo reader's tag, and only "PutChuumoku" has no
// trailing blank: the user sees these texts, so they stay as they always were.
const StoreKind kMemo{"メモ",
                      "memo.ini",
                      "GetMemo read",
                      "PutMemo ",
                      &TextStoreState::MemoText,
                      &TextStoreState::MemoUnread,
                      KeepIssueValueLines,
                      MemoFileText};
const StoreKind kChuumoku{"注目",
                          "chuumoku.ini",
                          "GetMemo read",
                          "PutChuumoku",
                          &TextStoreState::ChuumokuText,
                          &TextStoreState::ChuumokuUnread,
                          KeepIssueValueLines,
                          LineFileText};
const StoreKind kShasen{"斜線",
                        "shasen.ini",
                        "GetShasen read",
                        "PutShasen ",
                        &TextStoreState::ShasenText,
                        &TextStoreState::ShasenUnread,
                        KeepAllLines,
                        LineFileText};
const StoreKind kKanmon{"関門",
                        "kanmon.ini",
                        "GetKanmon read",
                        "PutKanmon ",
                        &TextStoreState::KanmonText,
                        &TextStoreState::KanmonUnread,
                        KeepAllLines,
                        LineFileText};

// The text split at every CR LF; the part after the last CR LF is included, empty or not.
std::vector<std::string_view> SplitCrLf(std::string_view text) {
    return SplitAt(text, kCrLf);
}

// A text whose last line lacks its CR LF would lose that line when written back.
std::vector<std::string_view> WriteParts(std::string_view text, std::string& owned) {
    owned = text;
    if (!owned.ends_with(kCrLf)) owned += kCrLf;
    return SplitCrLf(owned);
}

std::string GetStore(const StoreKind& kind) {
    bool& unread = TextStores().*kind.Unread;
    unread = false;
    const std::string path = AppPath() + kind.FileName;
    std::string error;
    if (!FileExists(path)) {
        if (!WriteFileAtomically(path, "", error)) MsgWarn(kind.ReadTag + error);
        return {};
    }
    std::string bytes;
    std::string text;
    if (!ReadRegularFile(path, bytes, error)) {
        unread = true;
        MsgWarn(kind.ReadTag + error);
        return {};
    }
    if (!DecodeCp932Windows(bytes, text)) {
        unread = true;
        MsgWarn(std::string(kind.ReadTag) + "シフトJISとして読めない文字があります。");
        return {};
    }
    return kind.Keep(text);
}

// Why a store that could not be read at start-up is not written back.
constexpr const char* kNotRewritten = "起動時に読めなかったため、書き換えていません。";
std::string NotRewrittenText(const char* fileName) {
    return std::string("「") + fileName + "」は" + kNotRewritten +
           "この回に入力した内容は保存されていません。";
}

// Writes the store back; false with the reason in error (the file's own error, or kNotRewritten)
// and, in unread, whether the store was not read at start-up.
bool WriteStore(const StoreKind& kind, std::string& error, bool& unread,
                FileSync sync = FileSync::Now) {
    const TextStoreState& state = TextStores();
    const std::string& text = state.*kind.Text;
    unread = state.*kind.Unread;
    if (unread) {
        // The file keeps the user's data, so what was entered in this run cannot go into
        // it: the user is told, unless nothing was entered.
        if (text.empty()) return true;
        error = kNotRewritten;
        return false;
    }
    const std::string path = AppPath() + kind.FileName;
    return WriteFileAtomically(path, ToCp932(kind.FileText(text)), error, kNewFileMode, sync);
}

// The store files written since the program last waited for the user, whose syncs were left
// for then.
std::vector<std::string>& UnsyncedStoreFiles() {
    static std::vector<std::string> files;
    return files;
}

void SyncStoreFiles() {
    for (const std::string& path : std::exchange(UnsyncedStoreFiles(), {})) {
        std::string error;
        SyncWrittenFile(path, error);
    }
}

// The program waits for the user: what it saved survives a power loss before the user's next
// step.
void SyncStoreFilesWhenWaiting() {
    static bool watching = false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (watching || !dispatcher) return;
    watching = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, SyncStoreFiles);
}

// The store's new text, written to its file when it changed, before anything else is done: a
// job's next issue, the user's next step. The syncs wait until the program waits for the user,
// so that a job pays for one sync rather than one per issue: an end of the process keeps every
// write; only a power loss in the middle of a job may take the job's writes since its start. A
// failure says nothing: the sign-out writes the store again and tells what it cannot keep.
void KeepStoreText(const StoreKind& kind, std::string text) {
    std::string& kept = TextStores().*kind.Text;
    if (text == kept) return;
    kept = std::move(text);
    std::string error;
    bool unread = false;
    if (TextStores().*kind.Unread || !WriteStore(kind, error, unread, FileSync::Later)) return;
    std::vector<std::string>& unsynced = UnsyncedStoreFiles();
    const std::string path = AppPath() + kind.FileName;
    if (std::find(unsynced.begin(), unsynced.end(), path) == unsynced.end())
        unsynced.push_back(path);
    SyncStoreFilesWhenWaiting();
}

bool PutStore(const StoreKind& kind) {
    std::string error;
    bool unread = false;
    if (WriteStore(kind, error, unread)) return true;
    MsgWarn(kind.WriteTag + (unread ? NotRewrittenText(kind.FileName) : error));
    return false;
}

}  // namespace

std::vector<std::string_view> StoreLines(std::string_view fileText) {
    std::vector<std::string_view> lines = SplitCrLf(fileText);
    // The part after the last CR LF is a line only when the file does not end there.
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

std::string KeepIssueValueLines(std::string_view fileText) {
    std::string kept;
    for (std::string_view line : StoreLines(fileText)) {
        const size_t tab = line.find('\t');
        // An issue ID is seven characters; fewer than four before the TAB is no issue line.
        if (tab == std::string_view::npos || Utf8ToCodePoints(line.substr(0, tab)).size() < 4)
            continue;
        kept.append(line).append(kCrLf);
    }
    return kept;
}

std::string KeepAllLines(std::string_view fileText) {
    std::string kept;
    for (std::string_view line : StoreLines(fileText)) kept.append(line).append(kCrLf);
    return kept;
}

std::string MemoFileText(std::string_view text) {
    if (text.empty()) return {};
    std::string owned;
    std::string out;
    // Every memo line is followed by an empty one, as the file has always been written.
    for (std::string_view part : WriteParts(text, owned)) out.append(part).append("\r\n\r\n");
    return out;
}

std::string LineFileText(std::string_view text) {
    if (text.empty()) return {};
    std::string owned;
    const auto parts = WriteParts(text, owned);
    std::string out;
    out.append(parts[0]).append(kCrLf);
    for (size_t i = 1; i < parts.size(); ++i)
        if (!parts[i].empty()) out.append(parts[i]).append(kCrLf);
    return out;
}

std::string FindIssueValue(std::string_view text, std::string_view issueId) {
    const std::string key = std::string(issueId) + '\t';
    // Only a line that starts with the key: a memo that mentions another issue's ID
    // must not be taken for that issue's memo.
    for (std::string_view line : SplitCrLf(text)) {
        if (!line.starts_with(key)) continue;
        std::string value;
        for (char c : line.substr(key.size()))
            if (c != '\t' && c != '\r' && c != '\n') value.push_back(c);
        return value;
    }
    return {};
}

std::string GetMemo() {
    return GetStore(kMemo);
}
std::string GetChuumoku() {
    return GetStore(kChuumoku);
}
std::string GetShasen() {
    return GetStore(kShasen);
}
std::string GetKanmon() {
    return GetStore(kKanmon);
}

bool PutMemo() {
    return PutStore(kMemo);
}
bool PutChuumoku() {
    return PutStore(kChuumoku);
}
bool PutShasen() {
    return PutStore(kShasen);
}
bool PutKanmon() {
    return PutStore(kKanmon);
}

std::vector<UnkeptStore> WriteStoresBack() {
    // Written again below, each synced as it is written.
    UnsyncedStoreFiles().clear();
    std::vector<UnkeptStore> unkept;
    for (const StoreKind* kind : {&kMemo, &kChuumoku, &kKanmon, &kShasen}) {
        std::string error;
        bool unread = false;
        if (!WriteStore(*kind, error, unread))
            unkept.push_back({std::string(kind->Name) + "（" + kind->FileName + "）", error});
    }
    return unkept;
}

std::string UnkeptAtEndMessage(const std::vector<UnkeptStore>& unkept, bool signOutUnkept,
                               const std::vector<std::string>& unsureSaves) {
    std::string text;
    if (!unsureSaves.empty()) {
        text = "次の更新は、データベースに保存されたかどうか分かりません。";
        for (const std::string& save : unsureSaves) text += "\r\n・" + save;
        text += "\r\n" + std::string(kMemo.Name) + "（" + kMemo.FileName + "）と" + kChuumoku.Name +
                "（" + kChuumoku.FileName + "）には、これらの更新が含まれていないことがあります。";
        if (unkept.empty()) return text;
        text += "\r\n\r\n";
    }
    bool oneReason = true;
    for (const UnkeptStore& item : unkept) oneReason = oneReason && item.Why == unkept[0].Why;
    text += "終了時に次の内容を保存できませんでした。";
    for (const UnkeptStore& item : unkept)
        text += "\r\n・" + item.What + (oneReason ? "" : "：" + item.Why);
    if (oneReason) text += "\r\n" + unkept[0].Why;
    if (unkept.size() > (signOutUnkept ? 1u : 0u))
        text += "\r\n保存できなかったファイルは元の内容のまま残っています。";
    if (signOutUnkept) text += "\r\n次回のログイン時に二重ログインの確認が表示されます。";
    return text;
}

void KeepIssueMemo(std::string_view issueId, std::string_view memo) {
    std::string text = ReplaceIssueValueLine(TextStores().MemoText, issueId, memo);
    if (memo.empty()) text.append(issueId).append("\t").append(kCrLf);
    KeepStoreText(kMemo, std::move(text));
}

void KeepIssueWatch(std::string_view issueId, std::string_view watch) {
    KeepStoreText(kChuumoku, ReplaceIssueValueLine(TextStores().ChuumokuText, issueId, watch));
}

std::string FindMemo(std::string_view issueId) {
    return FindIssueValue(TextStores().MemoText, issueId);
}
std::string FindChuumoku(std::string_view issueId) {
    return FindIssueValue(TextStores().ChuumokuText, issueId);
}

std::unordered_map<std::string, std::string> IssueValueIndex(std::string_view text) {
    std::unordered_map<std::string, std::string> index;
    for (std::string_view line : SplitCrLf(text)) {
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        std::string value;
        for (char c : line.substr(tab + 1))
            if (c != '\t' && c != '\r' && c != '\n') value.push_back(c);
        index.emplace(std::string(line.substr(0, tab)), std::move(value));
    }
    return index;
}

std::string ReplaceIssueValueLine(std::string_view text, std::string_view issueId,
                                  std::string_view value) {
    const std::string key = std::string(issueId) + '\t';
    std::string out;
    for (std::string_view line : SplitCrLf(text)) {
        if (line.empty() || line.starts_with(key)) continue;
        out.append(line).append(kCrLf);
    }
    if (!value.empty()) out.append(key).append(value).append(kCrLf);
    return out;
}
