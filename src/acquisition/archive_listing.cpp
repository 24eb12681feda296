/*
 * Finds the dated archive files of a folder and the days they cover. The folder's file names are
 * listed once. For each of the two suffixes, the names made of eight date digits plus that suffix
 * are picked out. Walking those names backward, at most kMaxArchiveDays of them join the complete
 * set, and a zip name joins only when its i- and s-prefixed partners are also present. The
 * complete set then yields up to kMaxArchiveDays slash-formatted dates.
 */
#include "acquisition/archive_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/text_utils.h"
#include "platform/ascii_text.h"

namespace {

constexpr size_t kDayLength = 8;

std::set<std::string> LowerNames(const std::vector<std::string>& listing) {
    std::set<std::string> names;
    for (const std::string& name : listing) names.insert(AsciiLowered(name));
    return names;
}

// The partners are looked up in the lowercased listing, so for day 20240105 the names "I20240105"
// or "i20240105" plus the suffix, in any case, both count.
bool HasZipPartners(const std::string& name, const std::set<std::string>& lowerNames) {
    const std::string day = name.substr(0, kDayLength);
    return lowerNames.count("i" + day + kZipArchiveSuffix) > 0 &&
           lowerNames.count("s" + day + kZipArchiveSuffix) > 0;
}

}  // namespace

std::vector<std::string> ListFolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // Any error from opening, stepping or the file-type check ends the loop: a missing folder
    // gives an empty list, and a failure midway keeps the names gathered so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error)) names.push_back(it->path().filename().string());
    }
    return names;
}

bool IsArchiveDayName(std::string_view name, std::string_view suffix) {
    if (name.size() != kDayLength + suffix.size() || !EndsWithAsciiNoCase(name, suffix))
        return false;
    const std::string_view day = name.substr(0, kDayLength);
    if (!std::all_of(day.begin(), day.end(), IsAsciiDigit)) return false;
    std::string slashDate;
    // CheckDateText decides whether the eight digits form a date; the formatted text it writes is
    // not used here.
    return CheckDateText(day, slashDate);
}

void ListArchiveFiles(const std::vector<std::string>& listing, std::string_view suffix,
                      ArchiveList& files) {
    for (const std::string& name : listing) {
        if (IsArchiveDayName(name, suffix)) files.insert(name);
    }
}

bool CollectCompleteSets(std::string_view suffix, const ArchiveList& files,
                         const std::vector<std::string>& listing, ArchiveList& complete) {
    const bool zip = suffix == kZipArchiveSuffix;
    if (!zip && suffix != kLzhArchiveSuffix) return false;
    const std::set<std::string> lowerNames = zip ? LowerNames(listing) : std::set<std::string>{};
    int added = 0;
    // added counts only within this call, so each suffix adds up to kMaxArchiveDays names and
    // complete can hold twice that.
    for (auto it = files.rbegin(); it != files.rend() && added < kMaxArchiveDays; ++it) {
        if (zip && !HasZipPartners(*it, lowerNames)) continue;
        complete.insert(*it);
        ++added;
    }
    return true;
}

void CollectArchiveDates(const ArchiveList& complete, ArchiveList& dates) {
    for (auto it = complete.rbegin(); it != complete.rend(); ++it) {
        // The limit also counts whatever dates already held before this call.
        if (static_cast<int>(dates.size()) >= kMaxArchiveDays) return;
        dates.insert(SlashDate(it->substr(0, kDayLength)));
    }
}

void FindArchivesIn(const std::string& folder, ArchiveList& complete, ArchiveList& dates) {
    const std::vector<std::string> listing = ListFolderNames(folder);
    for (const char* suffix : {kLzhArchiveSuffix, kZipArchiveSuffix}) {
        ArchiveList files;
        ListArchiveFiles(listing, suffix, files);
        CollectCompleteSets(suffix, files, listing, complete);
    }
    CollectArchiveDates(complete, dates);
}
