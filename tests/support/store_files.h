#pragma once
// What "memo.ini" and "chuumoku.ini" in the program's folder hold for each issue, beside what
// the issue's attribute row holds: a test reads both after a save or an end of the program.
#include <map>
#include <ostream>
#include <string>

// An issue's watch number and memo ("" for none; a watch number 0 is none).
struct Kept {
    std::string Watch;
    std::string Memo;
    bool operator==(const Kept&) const = default;
};
void PrintTo(const Kept& kept, std::ostream* out);

using KeptByIssue = std::map<std::string, Kept>;

// Every issue of TBL銘柄属性 as the daily catalog of the connection prefix holds it.
KeptByIssue RowsKept(const std::string& prefix);
// The same issues as the two store files hold them.
KeptByIssue StoresKept(const KeptByIssue& rows);
// The issues whose watch number or memo differs between a reading and the rows, one a line:
// "" where they agree.
std::string Differences(const KeptByIssue& seen, const KeptByIssue& rows);
