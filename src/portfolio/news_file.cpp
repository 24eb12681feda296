/*
 * Keeps the news in a code page 932 file whose first line is the date of the latest daily data and
 * whose other lines are the news. Loading asks the daily database for that date and adds the
 * file's lines to the shared NewsText only when the first line matches it. Saving writes the date
 * line and the text back.
 */
#include "portfolio/news_file.h"

#include <stdexcept>
#include <vector>

#include "foundation/database.h"
#include "foundation/error_texts.h"
#include "foundation/sql_builders.h"
#include "foundation/text_utils.h"
#include "foundation/trap.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/number_format.h"
#include "platform/run_time_errors.h"
#include "portfolio/cp932_file.h"

// Leaves LatestDataDate as it was when the query fails or returns no row.
void GetLatestDataDate() {
    RecordsetPtr rows;
    std::string statement = MakeDailyBarsSql(kLatestDateIssueId);
    if (!ExecuteSql(Database().DailyConnection, statement, rows)) return;
    if (rows && !rows->Eof() && rows->RecordCount() > 0) {
        rows->MoveFirst();
        RunTrapped([&] { News().LatestDataDate = WholeOf<int32_t>(rows->Number(0)); });
    }
    CloseRecordset(rows);
}

void AppendCurrentNews(std::string_view fileText, int32_t latestDate, std::string& newsText) {
    const std::vector<std::string_view> lines = TextLines(fileText);
    // A file with no lines has no date line and is reported as read past its end.
    if (lines.empty()) throw std::runtime_error(kErrInputPastEnd);
    // A first line other than the latest date's digits adds nothing, so news of an older date is
    // dropped.
    if (lines.front() != std::to_string(latestDate)) return;
    for (size_t i = 1; i < lines.size(); ++i) newsText.append(lines[i]).append("\r\n");
}

void LoadNewsFile() {
    // The date must be current before the file's first line is compared with it.
    GetLatestDataDate();
    const std::string path = AppPath() + kNewsFileName;
    if (!FileExists(path)) return;
    RunTrapped([&path] {
        std::string text;
        bool complete = true;
        try {
            text = ReadCp932Lines(path, complete);
        } catch (const std::exception& error) {
            throw std::runtime_error(ErrorDescription(error) + SetAsideIfNotRegular(path));
        }
        // A line that is not code page 932 costs the news from there on, not the news read
        // before it.
        if (complete || !text.empty())
            AppendCurrentNews(text, News().LatestDataDate, News().NewsText);
        if (!complete) throw std::runtime_error(kErrTypeMismatch);
    });
}

std::string NewsFileText(int32_t latestDate, std::string_view newsText) {
    return std::to_string(latestDate) + "\r\n" + std::string(newsText);
}

bool SaveNewsFile() {
    const NewsState& news = News();
    // Text of nothing but spaces counts as no news: the file is left as it is, and the save counts
    // as done.
    if (TrimSpaces(news.NewsText).empty()) return true;
    return RunTrapped([&news] {
        WriteCp932File(AppPath() + kNewsFileName, NewsFileText(news.LatestDataDate, news.NewsText));
    });
}
