/*
 * Extracts a day's import members into the application folder, either from separate zip archives
 * in the mail data folder or from one LZH archive. ExtractZipSet opens each member's archive,
 * named from its prefix and the day, while ExtractLzhSet checks the whole archive first, then
 * pulls each work file in kLzhOrder. Every extraction yields one of three result codes, and
 * TakeResult turns that code into a recorded path, a tolerated gap for an optional member, or a
 * failed set. Only plain stored names match, and each member is written atomically under the
 * requested name.
 */
#include "acquisition/archive_extraction.h"

#include <lhasa.h>
#include <zip.h>

#include <cstdio>
#include <memory>

#include "acquisition/state.h"
#include "platform/app_path.h"
#include "platform/ascii_text.h"
#include "platform/atomic_file.h"

namespace {

// TakeResult reads these by sign: negative fails, positive means not found, zero means written.
constexpr int kExtracted = 0;
constexpr int kNoSuchMember = 1;
constexpr int kFailed = -1;

// Where each member comes from: its zip archive and member prefixes (the day follows
// both) and the work file an LZH day stores it under.
struct MemberSource {
    const char* zipArchivePrefix;
    const char* zipMemberPrefix;
    const char* lzhWorkFile;
    bool required;
};
// Indexed by MemberIndex. For a day d, the second entry reads "I"+d+".txt" from "I"+d+".zip", and
// the fourth reads "B"+d+".txt" from "S"+d+".zip", so two members can share one archive.
constexpr std::array<MemberSource, kMemberCount> kMemberSources{{
    {"", "", "~file1.dat", true},
    {"I", "I", "~file2.dat", true},
    {"S", "S", "~file0.dat", true},
    {"S", "B", "~file3.dat", false},
    {"S", "R", "~file4.dat", false},
}};
// The work files in the order an LZH day is extracted, each with its member.
constexpr std::array<MemberIndex, kMemberCount> kLzhOrder{kSMember, kDailyMember, kIssueMember,
                                                          kBMember, kRMember};

std::string JoinPath(const std::string& folder, std::string_view name) {
    // A separator is added only between a non-empty folder and the name; an empty folder gives the
    // bare name.
    if (!folder.empty() && folder.back() != '/') return folder + "/" + std::string(name);
    return folder + std::string(name);
}

// A stored name that is one plain file name; anything that could leave the folder is not.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Slash, backslash and colon are refused, so directory parts and drive prefixes never reach
    // the target path.
    return name.find_first_of("/\\:") == std::string_view::npos;
}

bool Matches(std::string_view stored, std::string_view member) {
    return IsPlainName(stored) && SameAsciiNoCase(stored, member);
}

int WriteMember(const std::string& targetFolder, std::string_view member,
                const std::string& bytes) {
    std::string error;
    // The error text is dropped; callers see only kExtracted or kFailed.
    return WriteFileAtomically(JoinPath(targetFolder, member), bytes, error) ? kExtracted : kFailed;
}

struct ZipCloser {
    // zip_discard closes without writing anything back, which fits an archive opened read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The first matching entry wins; names are compared in their raw stored encoding, and index is set
// only on a match.
int FindZipEntry(zip_t* archive, std::string_view member, zip_uint64_t& index) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name && Matches(name, member)) {
            index = static_cast<zip_uint64_t>(i);
            return kExtracted;
        }
    }
    return kNoSuchMember;
}

int ReadZipEntry(zip_t* archive, zip_uint64_t index, std::string& bytes) {
    zip_stat_t stat;
    // Without a known size the buffer cannot be sized, so the entry fails.
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return kFailed;
    if (stat.size > kMaxMemberBytes) return kFailed;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) return kFailed;
    bytes.resize(stat.size);
    // Reading one byte past the size makes libzip check the CRC at the end of the entry.
    char probe = 0;
    // A short first read fails, and the extra read must return 0 bytes.
    if (zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size) ||
        zip_fread(file.get(), &probe, 1) != 0)
        return kFailed;
    return kExtracted;
}

struct LhaStream {
    explicit LhaStream(const std::string& path) {
        // lha_input_stream_from takes a non-const char*, hence the copy.
        std::string name = path;
        stream = lha_input_stream_from(name.data());
        if (stream) reader = lha_reader_new(stream);
    }
    ~LhaStream() {
        // The reader is freed before the stream it reads from.
        if (reader) lha_reader_free(reader);
        if (stream) lha_input_stream_free(stream);
    }
    LhaStream(const LhaStream&) = delete;
    LhaStream& operator=(const LhaStream&) = delete;
    LHAInputStream* stream = nullptr;
    LHAReader* reader = nullptr;
};

// The stored name of a plain file entry; "" for folders, links and entries with a path.
// liblhasa drops the ".." and leading "/" parts of a stored folder but keeps the folder
// field, even when nothing is left of it: any folder field marks a name that was not plain.
std::string LhaPlainName(const LHAFileHeader* header) {
    if (header->path) return "";
    if (!header->filename || header->symlink_target) return "";
    return header->filename;
}

// The CRC-16 that LZH headers carry (the reflected 0x8005 polynomial).
uint16_t LhaCrc(const std::string& bytes) {
    // Empty input returns 0, since the loop never runs.
    uint16_t crc = 0;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

int ReadLhaEntry(LHAReader* reader, const LHAFileHeader* header, std::string& bytes) {
    // The length is capped before the buffer is sized from it.
    if (header->length > kMaxMemberBytes) return kFailed;
    bytes.resize(header->length);
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t got = lha_reader_read(reader, bytes.data() + done, bytes.size() - done);
        // A read of 0 before the declared length is filled means the data ended early or did not
        // decode.
        if (got == 0) return kFailed;
        done += got;
    }
    return LhaCrc(bytes) == header->crc ? kExtracted : kFailed;
}

std::string ArchiveDay(const std::string& date, const MemberSource& source) {
    return std::string(source.zipArchivePrefix) + date;
}

// Stores the member's path, or fails the day: a failure, or a required member missing.
bool TakeResult(int result, MemberIndex index, const std::string& path, ImportMembers& members) {
    // For a missing optional member this returns true and leaves its path empty.
    if (result < 0) return false;
    if (result > 0) return !kMemberSources[index].required;
    members.paths[index] = path;
    return true;
}

}  // namespace

int UnzipArchive(const std::string& archive, const std::string& targetFolder,
                 std::string_view member) {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(archive.c_str(), ZIP_RDONLY, &error));
    if (!zip) return kFailed;
    zip_uint64_t index = 0;
    // A member absent from the archive is reported apart from a broken archive.
    if (FindZipEntry(zip.get(), member, index) != kExtracted) return kNoSuchMember;
    std::string bytes;
    if (ReadZipEntry(zip.get(), index, bytes) != kExtracted) return kFailed;
    return WriteMember(targetFolder, member, bytes);
}

int UnlhaArchive(const std::string& archive, const std::string& targetFolder,
                 std::string_view member) {
    LhaStream lha(archive);
    if (!lha.reader) return kFailed;
    // Non-matching entries are passed over; the first match is written and ends the search.
    while (const LHAFileHeader* header = lha_reader_next_file(lha.reader)) {
        if (!Matches(LhaPlainName(header), member)) continue;
        std::string bytes;
        if (ReadLhaEntry(lha.reader, header, bytes) != kExtracted) return kFailed;
        return WriteMember(targetFolder, member, bytes);
    }
    return kNoSuchMember;
}

bool CheckLzhArchive(const std::string& archive) {
    LhaStream lha(archive);
    if (!lha.reader) return false;
    int entries = 0;
    while (lha_reader_next_file(lha.reader)) {
        // Every entry must pass lha_reader_check before anything is extracted, and an archive with
        // no entries counts as bad.
        if (!lha_reader_check(lha.reader, nullptr, nullptr)) return false;
        ++entries;
    }
    return entries > 0;
}

bool ExtractZipSet(const std::string& date, ImportMembers& members) {
    // Reset first so paths from an earlier day never survive a failed set.
    members = ImportMembers{};
    for (int i = 0; i < kMemberCount; ++i) {
        const MemberSource& source = kMemberSources[i];
        const std::string archive = MailData().MailDataFolder + ArchiveDay(date, source) + ".zip";
        // Even an optional member's archive must exist, or the whole set fails.
        if (!FileExists(archive)) return false;
        const std::string member = source.zipMemberPrefix + date + ".txt";
        const int result = UnzipArchive(archive, AppPath(), member);
        if (!TakeResult(result, static_cast<MemberIndex>(i), JoinPath(AppPath(), member), members))
            return false;
    }
    ClearMissingMembers(members);
    return true;
}

bool ExtractLzhSet(const std::string& archive, ImportMembers& members) {
    members = ImportMembers{};
    // Old work files are removed first, so none from an earlier archive sits under these names.
    DeleteImportWorkFiles(WorkFiles::LzhWorkFiles);
    if (!CheckLzhArchive(archive)) return false;
    for (MemberIndex index : kLzhOrder) {
        const char* workFile = kMemberSources[index].lzhWorkFile;
        const int result = UnlhaArchive(archive, AppPath(), workFile);
        if (!TakeResult(result, index, JoinPath(AppPath(), workFile), members)) return false;
    }
    ClearMissingMembers(members);
    return true;
}

void ClearMissingMembers(ImportMembers& members) {
    for (int i = 0; i < kMemberCount; ++i) {
        std::string& path = members.paths[i];
        // Only optional members lose a path whose file is gone; required paths stay as recorded.
        if (!kMemberSources[i].required && !path.empty() && !FileExists(path)) path.clear();
    }
}

void DeleteImportWorkFiles(WorkFiles which, const ImportMembers& members) {
    if (which == WorkFiles::LzhWorkFiles) {
        // In LZH mode every work file name is removed, whatever members holds; a failed remove is
        // ignored.
        for (const MemberSource& source : kMemberSources)
            std::remove(JoinPath(AppPath(), source.lzhWorkFile).c_str());
        return;
    }
    for (const std::string& path : members.paths) {
        // Otherwise only the recorded paths that still exist are removed.
        if (!path.empty() && FileExists(path)) std::remove(path.c_str());
    }
}
