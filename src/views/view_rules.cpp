/*
 * Turns a view kind into the tables and small sums the window code applies: toolbar rows and their
 * visibility, status-panel flags, the enabled state of chart-window menus, the window that answers
 * commands, display-count items and status texts, issue stepping and period scroll-bar ranges.
 * Single views are kinds 4 to 7, and multi-issue views are the same kinds plus kMultiViewOffset,
 * so several functions strip the offset before they look a kind up. ToolbarButtonEnabled ties the
 * toolbar to the menus: CommandMenuName maps a command code to a menu name, and that name's state
 * is then read from ChartMenuStates. The functions read only constants and their arguments, and
 * keep no changing state between calls.
 */
#include "views/view_rules.h"

#include <algorithm>
#include <string_view>

namespace {

using S = ButtonShown;

// The menus SetChartMenus switches, with their state per group of view kinds.
struct MenuSwitches {
    // MNU_印刷 is on in every group except the four-chart view.
    bool Print;
    bool Commands;  // search, watch numbers, data table, the two settings dialogs
    bool Lines;     // 斜線 and 関門
    // Gates MNU_表示銘柄数. It is true for single views and for every kind that SwitchesFor matches to
    // no other group, the multi-issue kinds 104 to 107 among them.
    bool IssueCount;
};

// Tests the groups in order. A single view (4 to 7) gets every menu. A paired view (8 to 10) gets
// print and commands. The four-chart view (11) gets commands only. Any other kind, such as 105,
// gets print and issue count but no commands and no lines.
MenuSwitches SwitchesFor(int32_t viewKind) {
    if (IsSingleView(viewKind)) return {true, true, true, true};
    if (viewKind >= kViewDailyKagi && viewKind <= kViewMonthlyKagi)
        return {true, true, false, false};
    if (viewKind == kViewFour) return {false, true, false, false};
    return {true, false, false, true};
}

// CountItemIndex returns a position in this vector, so the order here is the menu order. The
// two-digit captions carry a leading space, which gives every caption the same length as "100本".
const std::vector<CountItem> kKagiCounts = {
    {"MNU_表示本数00", " 10本", 10}, {"MNU_表示本数01", " 20本", 20},
    {"MNU_表示本数02", " 30本", 30}, {"MNU_表示本数03", " 40本", 40},
    {"MNU_表示本数04", " 50本", 50}, {"MNU_表示本数05", " 60本", 60},
    {"MNU_表示本数06", " 70本", 70}, {"MNU_表示本数07", " 80本", 80},
    {"MNU_表示本数08", " 90本", 90}, {"MNU_表示本数09", "100本", 100},
};
// Every chart kind other than 4 uses these six counts, 50 to 300 in steps of 50.
const std::vector<CountItem> kCandleCounts = {
    {"MNU_表示本数00", "50本", 50},   {"MNU_表示本数01", "100本", 100},
    {"MNU_表示本数02", "150本", 150}, {"MNU_表示本数03", "200本", 200},
    {"MNU_表示本数04", "250本", 250}, {"MNU_表示本数05", "300本", 300},
};
// These are the same four counts as kCandleIssues. Only the captions differ, by the padding space.
const std::vector<CountItem> kKagiIssues = {
    {"MNU_表示銘柄数001", " 1銘柄", 1},
    {"MNU_表示銘柄数004", " 4銘柄", 4},
    {"MNU_表示銘柄数009", " 9銘柄", 9},
    {"MNU_表示銘柄数012", "12銘柄", 12},
};
const std::vector<CountItem> kCandleIssues = {
    {"MNU_表示銘柄数001", "1銘柄", 1},
    {"MNU_表示銘柄数004", "4銘柄", 4},
    {"MNU_表示銘柄数009", "9銘柄", 9},
    {"MNU_表示銘柄数012", "12銘柄", 12},
};

// The fallback items: " 50本" and "150本".
constexpr int32_t kKagiFallbackItem = 4;
constexpr int32_t kCandleFallbackItem = 2;

}  // namespace

// True for kinds 4 to 7 only. The list (3), the paired and four-chart kinds (8 to 11) and 22 all
// fall outside.
bool IsSingleView(int32_t viewKind) {
    return viewKind >= kViewKagi && viewKind <= kViewMonthly;
}

// Reuses the single-view range after subtracting the offset, so exactly 104 to 107 qualify. The
// kinds 4 to 7 become -96 to -93 and fail.
bool IsMultiView(int32_t viewKind) {
    return IsSingleView(viewKind - kMultiViewOffset);
}

// Clamps before subtracting, so no kind can index past the four-entry arrays. For example, 2 gives
// 0 (kagi), 5 gives 1 and 9 gives 3 (monthly).
int32_t KindIndex(int32_t chartKind) {
    return std::clamp(chartKind, 4, 7) - 4;
}

std::string ViewBracket(int32_t viewKind) {
    static const std::vector<std::pair<int32_t, const char*>> brackets = {
        {kViewKagi, "[鈎足]   "},
        {kViewDaily, "[日足]   "},
        {kViewWeekly, "[週足]   "},
        {kViewMonthly, "[月足]   "},
        {kViewDailyKagi, "[日足･鈎足]   "},
        {kViewWeeklyKagi, "[週足･鈎足]   "},
        {kViewMonthlyKagi, "[月足･鈎足]   "},
        {kViewFour, "[鈎足･日足･週足･月足]   "},
    };
    // A multi-issue view shares the bracket of its chart kind: 105 becomes 5 and gives "[日足]   ".
    // The list, kind 22 and any unknown kind match no row and give an empty string.
    const int32_t kind = IsMultiView(viewKind) ? viewKind - kMultiViewOffset : viewKind;
    for (const auto& [k, text] : brackets) {
        if (k == kind) return text;
    }
    return {};
}

// Built once, on the first call, and indexed directly by command code, which is why it has an
// unused row 0. ToolbarButtonVisible reads it through at(), so a code outside 0 to 25 throws
// std::out_of_range.
const std::array<ToolbarButtonRow, kToolbarButtons + 1>& ToolbarTable() {
    static const std::array<ToolbarButtonRow, kToolbarButtons + 1> table = {{
        {"", S::Never},           // 0: no button
        {"", S::Always},          // 1: separator
        {"全表示", S::ListOnly},  // 2
        {"選択", S::ChartsOnly},  // 3
        {"鈎足", S::Always},      // 4
        {"日足", S::Always},      // 5
        {"週足", S::Always},      // 6
        {"月足", S::Always},      // 7
        {"日･鈎", S::Always},     // 8
        {"週･鈎", S::Always},     // 9
        {"月･鈎", S::Always},     // 10
        {"全種", S::Always},      // 11
        {"ﾃﾞｰﾀ表", S::Always},    // 12
        {"", S::Always},          // 13: separator
        {"検索", S::Always},      // 14
        {"注目", S::Always},      // 15
        {"修正", S::ListOnly},    // 16
        {"取込", S::Never},       // 17
        {"斜線", S::ChartsOnly},  // 18
        {"印刷", S::Always},      // 19
        {"", S::Always},          // 20: separator
        {"分析", S::Never},       // 21
        {"ﾎﾟｰﾄF", S::ListOnly},   // 22
        {"観測", S::ListOnly},    // 23
        {"前", S::ChartsOnly},    // 24
        {"次", S::ChartsOnly},    // 25
    }};
    return table;
}

bool ToolbarButtonVisible(int32_t code, bool listView) {
    switch (ToolbarTable().at(code).shown) {
        case S::Always:
            return true;
        case S::ListOnly:
            return listView;
        case S::ChartsOnly:
            return !listView;
        case S::Never:
            return false;
    }
    // Reached only for a ButtonShown value outside the four enumerators.
    return false;
}

// Panel 0 stays false, panel 1 always shows, panel 2 shows only in the list, and panels 3 to 5
// show in every other view. The moving-averages row needs the caller's flag, and it stays hidden
// in the list and in the single kagi view (4).
StatusVisibility StatusFor(int32_t viewKind, bool averagesOn) {
    const bool list = viewKind == kViewList;
    StatusVisibility status;
    status.MainPanel = {false, true, list, !list, !list, !list};
    status.MovingAverages = viewKind != kViewList && viewKind != kViewKagi && averagesOn;
    return status;
}

// Text-data mode turns off search, watch, lines and issue count in every view. It also turns the
// two settings dialogs on, even where Commands is false, while MNU_データ表 follows Commands alone.
// For example, kind 11 in text mode gives print off, search off, data table on and settings on.
std::vector<std::pair<const char*, bool>> ChartMenuStates(int32_t viewKind, bool textDataMode) {
    const MenuSwitches on = SwitchesFor(viewKind);
    const bool text = textDataMode;
    return {
        {"MNU_印刷", on.Print},
        {"MNU_コード検索", on.Commands && !text},
        {"MNU_銘柄名検索", on.Commands && !text},
        {"MNU_注目", on.Commands && !text},
        {"MNU_データ表", on.Commands},
        {"MNU_ユーザ設定", on.Commands || text},
        {"MNU_鈎足判定", on.Commands || text},
        {"MNU_斜線", on.Lines && !text},
        {"MNU_関門", on.Lines && !text},
        {"MNU_表示銘柄数", on.IssueCount && !text},
        // Enabled again once text-data mode has ended; nothing else switches it.
        {"MNU_移動", !text},
    };
}

// The codes are the toolbar rows for data table, search, watch, lines and print. The search button
// follows MNU_コード検索 only.
const char* CommandMenuName(int32_t code) {
    switch (code) {
        case 12:
            return "MNU_データ表";
        case 14:
            return "MNU_コード検索";
        case 15:
            return "MNU_注目";
        case 18:
            return "MNU_斜線";
        case 19:
            return "MNU_印刷";
        default:
            return nullptr;
    }
}

// Builds the full menu list and scans it by name. The names are compared by content through
// string_view, not by pointer. For example, code 19 in view 11 finds MNU_印刷 off, and code 16 has
// no menu, so it returns true.
bool ToolbarButtonEnabled(int32_t code, int32_t viewKind, bool textDataMode) {
    const char* menu = CommandMenuName(code);
    if (!menu || viewKind == kViewList) return true;
    for (const auto& [name, enabled] : ChartMenuStates(viewKind, textDataMode))
        if (std::string_view(name) == menu) return enabled;
    // Every name that CommandMenuName returns appears in ChartMenuStates, so for those codes the
    // loop returns first.
    return true;
}

// The four-chart view answers through its kagi window. Each paired view answers through its
// candlestick window, and each multi view through its own kind. Every unmatched kind, the monthly
// views but also the list and 22, falls to 7.
int32_t CommandWindowKind(int32_t viewKind) {
    switch (viewKind) {
        case kViewKagi:
        case kViewFour:
        case kViewKagi + kMultiViewOffset:
            return 4;
        case kViewDaily:
        case kViewDailyKagi:
        case kViewDaily + kMultiViewOffset:
            return 5;
        case kViewWeekly:
        case kViewWeeklyKagi:
        case kViewWeekly + kMultiViewOffset:
            return 6;
        default:
            return 7;
    }
}

// Only kind 4 means kagi. Every other kind, out-of-range ones included, gets the candlestick list.
const std::vector<CountItem>& CountItems(int32_t chartKind) {
    return chartKind == 4 ? kKagiCounts : kCandleCounts;
}

// Searches for an exact match. For example, 150 on a daily window gives 2, while 120 on the kagi
// window is not offered and falls back to 4.
int32_t CountItemIndex(int32_t chartKind, int32_t count) {
    const std::vector<CountItem>& items = CountItems(chartKind);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].count == count) return static_cast<int32_t>(i);
    }
    return chartKind == 4 ? kKagiFallbackItem : kCandleFallbackItem;
}

const std::vector<CountItem>& IssuesPerWindowItems(int32_t chartKind) {
    return chartKind == 4 ? kKagiIssues : kCandleIssues;
}

std::string SingleCountStatus(int32_t count) {
    return std::to_string(count) + " 本表示";
}

int32_t PairedCandleKind(int32_t viewKind) {
    if (viewKind == kViewDailyKagi) return 5;
    if (viewKind == kViewWeeklyKagi) return 6;
    return 7;
}

std::string PairCountStatus(int32_t candleKind, const std::array<int32_t, 4>& counts) {
    static const char* const labels[] = {"日足：", "週足：", "月足："};
    return labels[KindIndex(candleKind) - 1] + SingleCountStatus(counts[KindIndex(candleKind)]) +
           "　　鈎足：" + SingleCountStatus(counts[0]);
}

std::string FourCountStatus(const std::array<int32_t, 4>& counts) {
    return "鈎：" + std::to_string(counts[0]) + ", 日：" + std::to_string(counts[1]) + ", 週：" +
           std::to_string(counts[2]) + ", 月：" + std::to_string(counts[3]) + "本表示";
}

// For example, step +1 with 9 issues per window moves 9 positions in view 105 but only 1 in view
// 5.
int32_t EffectiveStep(int32_t viewKind, int32_t step, int32_t issuesPerWindow) {
    return IsMultiView(viewKind) ? step * issuesPerWindow : step;
}

// With 20 selected issues: current 18 and step 9 give 27, which is past 19, so the step is
// refused. Current 3 and step -9 give -6, so the position stops at 0. Current 0 and step -1 is
// refused. An empty selection refuses every forward step.
std::optional<int32_t> MovedIssuePos(int32_t current, int32_t step, int32_t selectedCount) {
    int32_t moved = current + step;
    if (moved > selectedCount - 1) return std::nullopt;
    // A landing of exactly 0 also comes here: from 1 with step -1 it returns 0, but from 0 it is
    // refused.
    if (moved <= 0) {
        if (current <= 0) return std::nullopt;
        moved = 0;
    }
    return moved;
}

// For example, maximum 150 with margin 10 gives Max 150, Value 140 and enabled, while maximum 6
// gives Value 0. A maximum of 0 or less returns Max 0, Value 0 and disabled.
ScrollSetting ScrollSettingFor(int32_t maximum, int32_t margin) {
    if (maximum <= 0) return {};
    return {maximum, maximum > margin ? maximum - margin : 0, true};
}

// For example, 300 points with 100 shown and margin 10 give maximum 210 and value 200. Fewer
// points than the page holds, such as 50 of 100, give -40, so the bar is disabled.
ScrollSetting PeriodScrollFor(int32_t count, int32_t displayCount, int32_t margin) {
    return ScrollSettingFor(count + margin - displayCount, margin);
}

// Min is tested first, so when min equals max the result is 2.
int32_t ScrollArrows(int32_t value, int32_t min, int32_t max) {
    if (value == min) return 2;
    if (value == max) return 1;
    return 0;
}
