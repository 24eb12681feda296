#include "screening/manual_analysis.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/breakout_signals.h"
#include "analysis/chart_loading.h"
#include "analysis/dates.h"
#include "analysis/kagi.h"
#include "analysis/moving_averages.h"
#include "analysis/series_loading.h"
#include "analysis/splits.h"
#include "analysis/state.h"
#include "foundation/database.h"
#include "foundation/error_texts.h"
#include "foundation/issue_edit_queue.h"
#include "foundation/issue_list.h"
#include "foundation/issue_summary.h"
#include "foundation/sql_builders.h"
#include "foundation/state.h"
#include "foundation/text_utils.h"
#include "foundation/trap.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/number_format.h"
#include "screening/atec_file.h"
#include "screening/manual_indicators.h"
#include "screening/state.h"
#include "ui/progress_window.h"
#include "ui/state.h"

namespace {

// The market boxes of a scope in the order their codes join the list.
struct ScopeMarket {
    int16_t MarketScope::*Field;
    const char* Code;
};
constexpr ScopeMarket kScopeMarkets[] = {
    {&MarketScope::CHK_指標, "100"}, {&MarketScope::CHK_東1, "011"},
    {&MarketScope::CHK_東2, "012"},  {&MarketScope::CHK_大証, "020"},
    {&MarketScope::CHK_名証, "030"}, {&MarketScope::CHK_店頭, "040"},
    {&MarketScope::CHK_マザ, "013"}, {&MarketScope::CHK_ヘラ, "021"},
    {&MarketScope::CHK_東プ, "211"}, {&MarketScope::CHK_東ス, "212"},
    {&MarketScope::CHK_東グ, "213"}, {&MarketScope::CHK_東, "214"},
};

// Positions in the issue-attribute query.
constexpr int kColumnId = 0;
constexpr int kColumnName = 1;
constexpr int kColumnCode = 3;
constexpr int kColumnWeeklyLine = 21;
constexpr int kColumnWeeklyBarrier = 25;
constexpr int kColumnShortMarket = 36;

// A watch bound goes into the statement as a number: the settings file can hold any text,
// and a text pasted as it stands would become SQL.
std::string WatchBound(const ItemValue& item) {
    if (!IsNumericText(item.Text)) throw std::invalid_argument(kErrTypeMismatch);
    return PlainNumber(NumericValue(item.Text));
}

bool ExecuteOnDaily(std::string statement, const std::vector<FieldValue>& parameters = {}) {
    RecordsetPtr none;
    return ExecuteSql(Database().DailyConnection, statement, none, parameters);
}

// The first count records of the run kept, those after them dropped.
void KeepRecords(size_t count) {
    ATecState& atec = ATec();
    if (atec.ATecTable.size() <= count) return;
    atec.ATecTable.resize(count);
    atec.ATecCount = static_cast<int16_t>(count);
}

// The summary an issue's row was written with, to be held against the issue's newest rows as
// stored, whose read is kept at Read among the writes sent together.
struct SummaryCheck {
    std::string IssueId;
    IssueSummary Written;
    size_t Read = 0;
};

// The run's writes on the daily catalog: a transaction that commits every kCommitEvery
// issues and at the end, and a savepoint per issue. On PostgreSQL a failing statement
// would abort the whole transaction; taken back to the issue's savepoint, it costs only
// that issue's writes, and the issues before it are committed.
//
// The run stops at its first failed write, whatever refused it, and tells the user once,
// after the engine's words, that the update failed. A write the engine ended for a deadlock
// has run again once before it counts as failed.
class RunWrites {
  public:
    // The records of the run's issues so far, once the server says that a COMMIT of the run
    // whose end it did not know was saved.
    using LateSave = std::function<void(std::vector<ATecRecord> records)>;
    explicit RunWrites(LateSave lateSave) : lateSave_(std::move(lateSave)) {
        FailureTold() = false;
    }
    // The run writes every issue's row: it waits while a COMMIT of the daily catalog whose end
    // is not known may still be saved, which the user has been told.
    bool Begin() {
        transaction_.emplace(Database().DailyConnection, IssueScope::All());
        if (transaction_->IsOpen()) return true;
        if (transaction_->WaitsForUnsure()) FailureTold() = true;
        TellFailure();
        return false;
    }
    bool Commit() {
        if (!transaction_) return false;
        // A transaction given up (the session lost) has been told of.
        const bool tell = transaction_->IsOpen();
        const bool committed = transaction_->Commit();
        // A COMMIT the server never answered and could not be asked about has been told as
        // such, once: its issues may be stored or not, so the run ends keeping the records of
        // those known to be, and the next run writes every row again. Found saved later, the
        // records and the file follow it.
        const bool unsure = !committed && transaction_->OutcomeUnknown();
        if (unsure)
            transaction_->WhenKnown("手動分析", [lateSave = lateSave_, records = ATec().ATecTable] {
                if (lateSave) lateSave(records);
            });
        transaction_.reset();
        if (!committed) {
            if (unsure) FailureTold() = true;
            if (tell) TellFailure();
            return false;
        }
        recordsCommitted_ = ATec().ATecTable.size();
        retry_.Committed();
        return true;
    }
    // The records of the issues whose writes went back with a transaction dropped: the file
    // and the compound search hold the results of stored rows only.
    void DropUncommittedRecords() const { KeepRecords(recordsCommitted_); }
    bool CommitAndBegin() { return Commit() && Begin(); }
    // The writes since the last commit taken back, the run ending.
    void Abandon() {
        if (transaction_) transaction_->Rollback();
    }
    static bool BeginIssue() {
        IssueSavepointOpen() = ExecuteOnDaily("SAVEPOINT manual_issue");
        return IssueSavepointOpen();
    }
    // The issue's writes so far taken back. Nothing is when the engine has ended the run's
    // transaction itself (SQLite does on a full disk): every issue since the last commit
    // has gone with it.
    static void TakeBackIssue() {
        if (!IssueSavepointOpen()) return;
        if (!ExecuteOnDaily("ROLLBACK TO SAVEPOINT manual_issue")) IssueSavepointOpen() = false;
    }
    // The program's own words on a failed write, once a run, the run ending on it. Among
    // them a transaction SQLite rolled back by itself, even on a read that had to write out
    // the run's pages, or one whose server connection was lost: every issue since the last
    // commit is lost.
    static void TellFailure() {
        if (std::exchange(FailureTold(), true)) return;
        MsgWarn(kUpdateFailedMessage);
    }
    static void EndIssue() {
        if (!IssueSavepointOpen()) return;
        IssueSavepointOpen() = false;
        ExecuteOnDaily("RELEASE SAVEPOINT manual_issue");
    }
    // The issue's writes so far kept: a later failure takes back only what follows. A turn
    // whose writes are kept to be sent together needs no savepoint past its flags: a failure
    // among them sends the whole turn back to be run again.
    static void KeepIssueSoFar() {
        if (!IssueSavepointOpen() || KeptWrites()) return;
        EndIssue();
        BeginIssue();
    }

    // While a turn's writes are kept: where they are kept, and the summary check of its row.
    static DeferredWrites*& KeptWrites() {
        static DeferredWrites* kept = nullptr;
        return kept;
    }
    static std::optional<SummaryCheck>& KeptCheck() {
        static std::optional<SummaryCheck> check;
        return check;
    }

    static bool& FailureTold() {
        static bool told = false;
        return told;
    }

  private:
    static bool& IssueSavepointOpen() {
        static bool open = false;
        return open;
    }
    LateSave lateSave_;
    std::optional<TransactionGuard> transaction_;
    size_t recordsCommitted_ = 0;
    // A batch that the server ends for a deadlock with another PC's transaction runs again.
    DeadlockRetry retry_{Database().DailyConnection};
};

// The newest bar's figures that the analysis row carries.
void TakeLatestBar(const LatestBarSummaryRec& latest, AnalysisResultRec& result) {
    result.LatestClose = latest.Close;
    result.LatestVolume = latest.Volume;
    result.LatestDate = latest.DateText;
    result.ChangeText = latest.ChangeText;
}

// The summary fields among an analysed issue's row values.
IssueSummary SummaryOfRow(const std::vector<IssueEdit>& edits) {
    IssueSummary summary;
    for (const IssueEdit& edit : edits) {
        if (edit.Field == kField最終日) summary.LastDate = edit.Value;
        if (edit.Field == kField株価) summary.Close = edit.Value;
        if (edit.Field == kField前日比) summary.Change = edit.Value;
        if (edit.Field == kField出来高) summary.Volume = edit.Value;
    }
    return summary;
}

// The summary that an issue's row would carry of its newest rows as stored, newest first: as
// the row is written from the bars of its analysis.
IssueSummary SummaryOfNewestRows(const NumberRows& rows) {
    SeriesRecord newest;
    newest.Count = FillDailyPoints(rows, newest.Points);
    std::reverse(newest.Points.begin(), newest.Points.begin() + newest.Count);
    AnalysisResultRec result;
    TakeLatestBar(MakeLatestBarSummary(newest), result);
    return SummaryOfRow(AnalysisRowEdits(result));
}

// The summary a row was written with, brought to the issue's newest rows as stored now: read
// inside the run's transaction after the row's write, which holds the row against another
// PC's save, so that a save that came between the reading of the bars and the write is taken
// in. False when that write failed, the user told.
bool KeepSummaryOfStoredRows(const std::string& issueId, const IssueSummary& written,
                             const NumberRows& rows) {
    IssueSummary stored;
    if (!RunTrapped([&] { stored = SummaryOfNewestRows(rows); })) return false;
    if (stored == written) return true;
    std::vector<IssueEdit> shown;
    std::vector<IssueEdit> queue;
    return KeepIssueSummary(issueId, stored, shown, queue);
}

bool LastBarTraded(const SeriesRecord& series) {
    if (series.Count <= 0) return false;
    const SeriesPoint& last = series.Points[series.Count - 1];
    return last.Volume > 0 && last.Close > 0;
}

bool NearOf(const SeriesRecord& series, int32_t back1, char unit1, int32_t back2, char unit2,
            NearHighLow& near) {
    return RunTrapped([&] { near = CheckNearHighLow(series, back1, unit1, back2, unit2, 0.1); });
}

// The daily indicators of the record and the daily flags.
bool DailyIndicators(const IndicatorOptions& options, NearHighLow& near, ATecRecord& record) {
    SeriesRecord& daily = Series().DailySeries;
    if (!LastBarTraded(daily)) return true;
    if (options.NearHighLowDaily && !NearOf(daily, 6, 'm', 0, 'd', near)) return false;
    if (options.VolumeSurge) record.出増005D = CheckVolumeSurge(daily) ? -1 : 0;
    if (!options.MaCross && !options.MaDeviation) return true;
    daily.MaPeriods[0] = 5;
    daily.MaPeriods[1] = 25;
    if (!CalcMovingAverages(daily)) return false;
    if (options.MaCross) CheckMaCross(daily, record);
    if (!options.MaDeviation) return true;
    // Only the newest bar's deviations are recorded, so only they are worked out.
    CalcNewestMaDeviation(daily);
    const SeriesPoint& last = daily.Points[daily.Count - 1];
    record.乖離005D = last.Ma1Deviation;
    record.乖離025D = last.Ma2Deviation;
    return true;
}

// The rates over bars adjusted for splits: the kagi chart's bars are kept as traded (its
// walk joins the chart across a split), and a split inside the period would read as a
// rise or a fall.
RiseFallRates RatesOfIssue(const std::string& issueId, const SeriesRecord& bars, int32_t startDate,
                           bool& ok) {
    std::vector<SplitRow> splits;
    ok = ReadSplitRows(issueId, true, splits);
    if (!ok || splits.empty()) return CalcRiseFallRates(bars, startDate);
    SeriesRecord adjusted;
    adjusted.Points.assign(bars.Points.begin(), bars.Points.begin() + bars.Count);
    adjusted.Count = bars.Count;
    AdjustPointsForSplits(adjusted.Points, adjusted.Count, splits);
    return CalcRiseFallRates(adjusted, startDate);
}

enum class IssueEnd { Done, Cancelled, Failed };

struct RunInputs {
    IndicatorOptions Options;
    int32_t StartDate = 0;
    int32_t Total = 0;
};

// What the loop needs of an issue's row, read before the work is handed out.
struct IssueInput {
    std::string Id;
    std::string Line2;  // the progress window's second line
    bool WeeklyLine = false;
    bool WeeklyBarrier = false;
};

// A message box the work of an issue asked for, shown by the main thread in its place.
struct KeptMessage {
    MsgKind Kind;
    std::string Text;
    std::string Title;
};

void ShowKept(const std::vector<KeptMessage>& messages) {
    for (const KeptMessage& message : messages) {
        switch (message.Kind) {
            case MsgKind::Info:
                MsgInfo(message.Text);
                break;
            case MsgKind::Warn:
                MsgWarn(message.Text);
                break;
            case MsgKind::OkCancel:
                MsgOkCancel(message.Text);
                break;
            case MsgKind::Plain:
                MsgPlain(message.Text);
                break;
            case MsgKind::YesNo:
                MsgYesNo(message.Text, message.Title);
                break;
        }
    }
}

// Keeps the boxes of the calling thread in the list named last, for as long as it lives.
class KeepMessages final : public MessageSink {
  public:
    KeepMessages() : previous_(SetThreadMessageSink(this)) {}
    ~KeepMessages() override { SetThreadMessageSink(previous_); }
    KeepMessages(const KeepMessages&) = delete;
    KeepMessages& operator=(const KeepMessages&) = delete;
    void Into(std::vector<KeptMessage>& list) { list_ = &list; }
    int Show(MsgKind kind, const std::string& text, const std::string& title) override {
        if (list_) list_->push_back({kind, text, title});
        return kAnswerOk;
    }

  private:
    MessageSink* previous_;
    std::vector<KeptMessage>* list_ = nullptr;
};

// The indicators of an issue as read and computed, before anything is written.
struct IndicatorWork {
    NearHighLow Daily;
    NearHighLow Monthly;
    ATecRecord Record;
};

bool ComputeIndicators(const std::string& issueId, const IndicatorOptions& options,
                       IndicatorWork& work) {
    work.Record.銘柄ID = issueId;
    if (!LoadChartSeriesOne(issueId, kChartDaily)) return false;
    if (!DailyIndicators(options, work.Daily, work.Record)) return false;
    if (!LoadChartSeriesOne(issueId, kChartMonthly)) return false;
    const SeriesRecord& monthlySeries = Series().MonthlySeries;
    return !(LastBarTraded(monthlySeries) && options.NearHighLowMonthly &&
             !NearOf(monthlySeries, 120, 'm', 60, 'm', work.Monthly));
}

// False when the flag statement failed: it has been shown, and the run ends on it as on every
// failed write.
bool WriteIndicators(const std::string& issueId, IndicatorWork&& work) {
    const std::string statement =
        std::string("UPDATE ") + kIssueAttrTable + " SET 斜線D = " + SqlBool(work.Daily.NearHigh) +
        ", 関門D = " + SqlBool(work.Daily.NearLow) +
        "   , 斜線M = " + SqlBool(work.Monthly.NearHigh) +
        ", 関門M = " + SqlBool(work.Monthly.NearLow) + " WHERE 銘柄ID = ?";
    if (!ExecuteOnDaily(statement, {issueId})) {
        RunWrites::TellFailure();
        return false;
    }
    // Written flags stay with the issue's record whatever fails after them: the savepoint
    // moves past them.
    RunWrites::KeepIssueSoFar();
    ATecState& atec = ATec();
    atec.ATecTable.push_back(std::move(work.Record));
    atec.ATecCount = static_cast<int16_t>(atec.ATecTable.size());
    return true;
}

// The kagi work of an issue that has bars: rates, chart, weekly signals.
bool AnalyseBars(const IssueInput& issue, const RunInputs& run) {
    SeriesState& series = Series();
    bool ok = true;
    const RiseFallRates rates = RatesOfIssue(issue.Id, series.KagiSeries, run.StartDate, ok);
    if (!ok) return false;
    AnalysisResultRec& result = KagiAnalysis().AnalysisResult;
    result.RiseRate = rates.Rise;
    result.FallRate = rates.Fall;
    if (!BuildKagi(issue.Id)) return false;
    return CheckShasenKanmonSignal(issue.Id, issue.WeeklyLine, issue.WeeklyBarrier);
}

// Everything an issue's turn reads and computes, in the calling thread's own records, with
// the messages of each step kept for the main thread.
struct IssueWork {
    bool SessionLost = false;  // the check made before handing the issue out failed
    std::vector<KeptMessage> IndicatorMessages;
    bool IndicatorsDone = true;
    IndicatorWork Indicators;
    std::vector<KeptMessage> LoadMessages;
    bool Loaded = false;
    bool HasBars = false;
    std::vector<KeptMessage> AnalysisMessages;
    bool Analysed = false;
    std::vector<SignalHit> Hits;
    AnalysisResultRec Result;
    LatestBarSummaryRec Latest;
};

// Reads and computes an issue in this thread's records, keeping the messages of each step.
// beforeAnalysis runs between the reading and the kagi work (with the boxes going where
// they went before); false from it ends the work there.
template <typename BeforeAnalysis>
void ComputeIssue(const IssueInput& issue, const RunInputs& run, IssueWork& work,
                  BeforeAnalysis beforeAnalysis) {
    KeepMessages kept;
    kept.Into(work.IndicatorMessages);
    ClearAnalysisResult();
    // One reading of the catalogs per issue: its daily rows are read once for the daily
    // chart, the kagi chart and the breakout search.
    const CatalogReading reading;
    const DailyRowsReadOnce rowsReadOnce;
    if (run.Options.Any()) {
        work.IndicatorsDone = false;
        RunTrapped([&] {
            work.IndicatorsDone = ComputeIndicators(issue.Id, run.Options, work.Indicators);
        });
        if (!work.IndicatorsDone) return;
    }
    kept.Into(work.LoadMessages);
    RunTrapped([&] {
        if (!LoadChartSeries(issue.Id, kChartKagi, false)) return;
        SeriesState& series = Series();
        // The kagi build replaces these bars by its strokes in both records.
        series.KagiSeries.Count = series.DailySeries.Count;
        series.KagiSeries.Points = std::move(series.DailySeries.Points);
        series.DailySeries.Points.clear();
        series.DailySeries.Count = 0;
        work.HasBars = series.KagiSeries.Count > 0;
        work.Loaded = true;
    });
    if (!work.Loaded) return;
    MessageSink* const keeping = SetThreadMessageSink(nullptr);
    const bool goOn = beforeAnalysis();
    SetThreadMessageSink(keeping);
    if (!goOn) return;
    if (work.HasBars) {
        kept.Into(work.AnalysisMessages);
        const SignalState& hits = Signals();
        const int32_t hitsBefore = hits.SignalHitCount;
        RunTrapped([&] { work.Analysed = AnalyseBars(issue, run); });
        work.Hits.assign(hits.SignalHitList.begin() + hitsBefore,
                         hits.SignalHitList.begin() + hits.SignalHitCount);
        // The hits join the run's list when the main thread takes the issue's turn.
        Signals().SignalHitCount = hitsBefore;
        Signals().SignalHitList.resize(hitsBefore + 1);
    }
    RunTrapped([&] {
        work.Result = KagiAnalysis().AnalysisResult;
        work.Latest = SeriesLoading().LatestBarSummary;
    });
}

// The main thread's part of an issue's turn up to its kagi work, in the order a run on one
// thread takes: the kept messages where they arose, the flag write, the cancel check and
// the progress. Nothing when the turn goes on to the kagi work.
std::optional<IssueEnd> WriteIssueHead(const IssueInput& issue, IssueWork& work,
                                       const RunInputs& run, int32_t done) {
    if (work.SessionLost) return IssueEnd::Failed;
    ShowKept(work.IndicatorMessages);
    if (!work.IndicatorsDone) return IssueEnd::Failed;
    if (run.Options.Any() && !WriteIndicators(issue.Id, std::move(work.Indicators)))
        return IssueEnd::Failed;
    ShowKept(work.LoadMessages);
    if (!work.Loaded) return IssueEnd::Failed;
    if (!work.HasBars) return std::nullopt;
    if (Progress().CancelRequested == -1) return IssueEnd::Cancelled;
    SetProgressText(1,
                    "分析中...    " + std::to_string(done + 1) + " / " + std::to_string(run.Total));
    SetProgressText(2, issue.Line2);
    return std::nullopt;
}

// The summary the issue's row was just written with (the edit queue's), held against the
// issue's newest rows as stored: at once, or, for a turn whose writes are kept, once they are
// sent, its read kept in its place among them.
bool CheckRowSummary(const std::string& issueId) {
    const IssueSummary written = SummaryOfRow(IssueEdits().EditQueue);
    BoundStatement read = NewestDailyRowsRead(issueId, 2);
    if (DeferredWrites* kept = RunWrites::KeptWrites()) {
        RunWrites::KeptCheck() = SummaryCheck{issueId, written, kept->KeepRead(std::move(read))};
        return true;
    }
    NumberRows rows;
    if (ExecuteNumberSql(Database().DailyConnection, read.Text, rows, read.Parameters) &&
        KeepSummaryOfStoredRows(issueId, written, rows))
        return true;
    RunWrites::TellFailure();
    return false;
}

// The rest of the turn: the kagi work's messages and signals, the row.
IssueEnd WriteIssueTail(const IssueInput& issue, IssueWork& work, bool& rowWriteReached) {
    if (work.HasBars) {
        ShowKept(work.AnalysisMessages);
        for (const SignalHit& hit : work.Hits) AppendSignalHit(hit.IssueCode, hit.Date);
        if (!work.Analysed) return IssueEnd::Failed;
    }
    KagiAnalysis().AnalysisResult = std::move(work.Result);
    SeriesLoading().LatestBarSummary = std::move(work.Latest);
    rowWriteReached = true;
    // The row's write and the read of the rows after it pass one session check: both are on
    // the daily catalog, inside the run's transaction.
    const CatalogReading reading;
    if (!WriteAnalysisRow(issue.Id)) return IssueEnd::Failed;
    return CheckRowSummary(issue.Id) ? IssueEnd::Done : IssueEnd::Failed;
}

// Whether an issue's work reads its weekly bars: for the weekly lines' signals.
bool ReadsWeekly(const IssueInput& issue) {
    return issue.WeeklyLine && Settei().Record.UserSettei.CHK_斜線 == 1;
}

// The catalogs the work of the run's issues reads: the daily one always, the monthly one
// for the indicators, the weekly one for the weekly lines.
std::vector<std::string> CatalogsRead(const std::vector<IssueInput>& issues, const RunInputs& run) {
    const DatabaseState& database = Database();
    std::vector<std::string> catalogs = {database.DailyConnection.ConnectionString};
    if (run.Options.Any()) catalogs.push_back(database.MonthlyConnection.ConnectionString);
    if (std::any_of(issues.begin(), issues.end(), ReadsWeekly))
        catalogs.push_back(database.WeeklyConnection.ConnectionString);
    return catalogs;
}

// Opens this thread's connections of the catalogs; false when any was refused.
bool ConnectCatalogs(const std::vector<std::string>& catalogs) {
    std::string error;
    return std::all_of(catalogs.begin(), catalogs.end(),
                       [&](const std::string& catalog) { return ConnectCatalog(catalog, error); });
}

// Workers that read and compute the issues ahead of the one the main thread writes, each
// through its own connections and in its own records. The main thread hands the issues
// out a bounded window ahead, checking the session before each, and takes their work in
// order; what was computed ahead of a stop is dropped with the workers.
//
// A shared server grants a limited number of connections, and other programs hold some:
// each worker takes its whole set of connections before its first issue, or none. One that
// the server refuses lets its connections go and leaves the issues to the others; the run goes
// on with the workers the server grants, and where it grants none a whole set, the main thread
// does the work alone, through its own connections, taken before the workers take theirs.
class IssueWorkers {
  public:
    IssueWorkers(const std::vector<IssueInput>& issues, const RunInputs& run, int threads)
        : issues_(issues),
          run_(run),
          catalogs_(CatalogsRead(issues, run)),
          work_(issues.size()),
          workerCount_(threads),
          attempting_(threads),
          window_(static_cast<size_t>(threads) * 4) {
        ConnectCatalogs(catalogs_);
        const KagiAnalysisState& main = KagiAnalysis();
        threads_.emplace(threads, [this, families = main.Families, today = main.Today] {
            Work(families, today);
        });
    }
    ~IssueWorkers() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        handedOut_.notify_all();
        threads_.reset();
    }
    IssueWorkers(const IssueWorkers&) = delete;
    IssueWorkers& operator=(const IssueWorkers&) = delete;

    // Whether a worker took its whole set of connections: waits until one has, or every one
    // has stepped aside.
    bool AnyStanding() {
        std::unique_lock lock(mutex_);
        decided_.wait(lock, [&] { return standing_ > 0 || stepped_ == workerCount_; });
        return standing_ > 0;
    }

    // The work of issue k, waited for with the progress window live.
    IssueWork Take(size_t k) {
        HandOutTo(std::min(issues_.size(), k + window_));
        // The session, or the server with the run's transaction, is gone and the user told: the
        // work done ahead, whose reads may have failed with it, is not shown.
        if (sessionLost_) {
            IssueWork lost;
            lost.SessionLost = true;
            return lost;
        }
        std::unique_lock lock(mutex_);
        while (!work_[k]) {
            lock.unlock();
            QCoreApplication::processEvents();
            lock.lock();
            finished_.wait_for(lock, std::chrono::milliseconds(5),
                               [&] { return work_[k].has_value(); });
        }
        IssueWork work = std::move(*work_[k]);
        work_[k].reset();
        return work;
    }

  private:
    void HandOutTo(size_t end) {
        while (handed_ < end && !sessionLost_) {
            // The ownership rule: the session is checked before each issue is read.
            if (!CheckSession()) {
                sessionLost_ = true;
                const std::lock_guard lock(mutex_);
                for (size_t k = handed_; k < issues_.size(); ++k) {
                    work_[k].emplace();
                    work_[k]->SessionLost = true;
                }
                break;
            }
            {
                const std::lock_guard lock(mutex_);
                ++handed_;
            }
            handedOut_.notify_one();
        }
    }

    // On a kept thread: its records start as a new thread's would, whatever an earlier run
    // left in them.
    void Work(const KagiFamilyTable& families, const std::function<std::string()>& today) {
        ResetAnalysisState();
        KagiAnalysis().Families = families;
        KagiAnalysis().Today = today;
        if (!TakeConnections()) return;
        std::unique_lock lock(mutex_);
        for (;;) {
            handedOut_.wait(lock, [&] { return stop_ || next_ < handed_; });
            if (stop_) return;
            const size_t k = next_++;
            lock.unlock();
            IssueWork work;
            ComputeIssue(issues_[k], run_, work, [] { return true; });
            lock.lock();
            work_[k] = std::move(work);
            finished_.notify_all();
        }
    }

    // False when this worker steps aside: a connection was refused. The first worker tries
    // alone: a server that cannot grant it a whole set while the others wait grants none to
    // them either, and they step aside without a try, each of which costs the server a sign-in.
    bool TakeConnections() {
        bool first = false;
        {
            std::unique_lock lock(mutex_);
            first = !firstTried_;
            firstTried_ = true;
            if (!first) decided_.wait(lock, [&] { return standing_ + stepped_ > 0; });
            if (!first && standing_ == 0) {
                --attempting_;
                ++stepped_;
                lock.unlock();
                decided_.notify_all();
                return false;
            }
        }
        bool whole = ConnectCatalogs(catalogs_);
        if (!whole) DisconnectAllCatalogs();
        {
            const std::lock_guard lock(mutex_);
            --attempting_;
        }
        if (!whole && !first) whole = TakeConnectionsAgain();
        {
            const std::lock_guard lock(mutex_);
            ++(whole ? standing_ : stepped_);
        }
        decided_.notify_all();
        return whole;
    }

    // Workers granted part of a set each can hold the slots that another one lacks: once a
    // refused worker has let its part go, it tries once more, one refused worker at a time.
    // A try refused while no worker holds part of a set shows that no whole set is left.
    bool TakeConnectionsAgain() {
        const std::lock_guard oneAtATime(retrying_);
        {
            const std::lock_guard lock(mutex_);
            if (exhausted_) return false;
        }
        if (ConnectCatalogs(catalogs_)) return true;
        DisconnectAllCatalogs();
        const std::lock_guard lock(mutex_);
        exhausted_ = attempting_ == 0;
        return false;
    }

    const std::vector<IssueInput>& issues_;
    const RunInputs& run_;
    const std::vector<std::string> catalogs_;
    std::mutex mutex_;
    std::condition_variable handedOut_;
    std::condition_variable finished_;
    std::condition_variable decided_;
    std::mutex retrying_;
    std::vector<std::optional<IssueWork>> work_;
    size_t handed_ = 0;  // issues handed out: those before it
    size_t next_ = 0;    // the next issue a worker takes
    const int workerCount_;
    int standing_ = 0;  // workers with their whole set of connections
    int stepped_ = 0;   // workers that stepped aside
    int attempting_;    // workers still in their first try
    bool exhausted_ = false;
    bool firstTried_ = false;
    bool stop_ = false;
    bool sessionLost_ = false;
    const size_t window_;
    // Declared last, so it ends first: its end waits until no worker uses the members above.
    std::optional<ReadWorkers> threads_;
};

int ThreadsOfRun(int threads) {
    if (threads > 0) return threads;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::vector<IssueInput> IssuesOf(Recordset& rows) {
    std::vector<IssueInput> issues;
    issues.reserve(static_cast<size_t>(rows.RecordCount()));
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
        issues.push_back({rows.Text(kColumnId),
                          rows.Text(kColumnCode) + "  " + rows.Text(kColumnShortMarket) + "  " +
                              rows.Text(kColumnName),
                          IsTrueValue(rows.Field(kColumnWeeklyLine)),
                          IsTrueValue(rows.Field(kColumnWeeklyBarrier))});
    return issues;
}

// The main thread's records as a run on one thread leaves them: the issue the run ended on
// read again, and analysed again unless a cancel stopped before its kagi work, after the
// issue before it, whose records that turn does not replace. The result block keeps what
// the row write put in it; the cut list stays the run's.
void BringRecordsTo(const std::vector<IssueInput>& issues, size_t last, const RunInputs& run,
                    IssueEnd end, bool rowWriteReached) {
    const SignalState hits = Signals();
    const AnalysisResultRec written = KagiAnalysis().AnalysisResult;
    if (last > 0) {
        IssueWork before;
        ComputeIssue(issues[last - 1], run, before, [] { return true; });
    }
    IssueWork silent;
    ComputeIssue(issues[last], run, silent, [end] { return end != IssueEnd::Cancelled; });
    Signals() = hits;
    if (rowWriteReached) KagiAnalysis().AnalysisResult = written;
}

// An issue's turn on the main thread once its work is computed: the head and the tail
// under the issue's savepoint.
// A turn's steps under the issue's savepoint: a failed turn takes its writes back. One whose
// savepoint cannot be set ends before its steps: nothing could take them back, and the
// transaction that refused the savepoint (its connection lost) would refuse them too.
template <typename Steps>
IssueEnd UnderIssueSavepoint(bool& rowWriteReached, Steps steps) {
    rowWriteReached = false;
    if (!RunWrites::BeginIssue()) return IssueEnd::Failed;
    IssueEnd end = IssueEnd::Failed;
    RunTrapped([&] { end = steps(); });
    if (end == IssueEnd::Failed) RunWrites::TakeBackIssue();
    RunWrites::EndIssue();
    return end;
}

IssueEnd TakeTurn(const IssueInput& issue, IssueWork& work, const RunInputs& run, int32_t done,
                  bool& rowWriteReached) {
    return UnderIssueSavepoint(rowWriteReached, [&] {
        const std::optional<IssueEnd> head = WriteIssueHead(issue, work, run, done);
        return head ? *head : WriteIssueTail(issue, work, rowWriteReached);
    });
}

// Where the run stands after each turn.
struct RunProgress {
    size_t Next = 0;  // the next issue's turn
    int32_t Done = 0;
    IssueEnd End = IssueEnd::Done;
    bool RowWriteReached = false;
    bool Refused = false;  // a batch was refused: the session is lost and nothing more is read
};

// An issue read, computed and written on one thread, each write waited for: the turn's head
// comes between the reading and the kagi work, as the user sees the progress move.
void TakeInterleavedTurn(const IssueInput& issue, const RunInputs& run, RunProgress& progress) {
    progress.End = UnderIssueSavepoint(progress.RowWriteReached, [&] {
        IssueWork work;
        std::optional<IssueEnd> head;
        ComputeIssue(issue, run, work, [&] {
            head = WriteIssueHead(issue, work, run, progress.Done);
            return !head;
        });
        if (!work.Loaded) head = WriteIssueHead(issue, work, run, progress.Done);
        return head ? *head : WriteIssueTail(issue, work, progress.RowWriteReached);
    });
}

// A turn whose writes, when they succeed, show nothing: no message kept from its work, no
// failed step, and a row that renders.
bool QuietTurn(const IssueInput& issue, const IssueWork& work) {
    if (work.SessionLost || !work.IndicatorsDone || !work.Loaded) return false;
    if (work.HasBars && !work.Analysed) return false;
    if (!work.IndicatorMessages.empty() || !work.LoadMessages.empty() ||
        !work.AnalysisMessages.empty())
        return false;
    try {
        AnalysisResultRec result = work.Result;
        TakeLatestBar(work.Latest, result);
        RenderIssueUpdate(AnalysisRowEdits(result), issue.Id);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// On the shared server the writes of quiet turns are kept and sent together, one wait for
// many turns, before the next turn that shows a message, before each commit and at the end.
// A failure found then is taken back to before the failing turn, whose turn and the ones
// after it run again one statement at a time: rows, messages and their order are those of
// a run that waits for each write.
class KeptTurns {
  public:
    KeptTurns(const std::vector<IssueInput>& issues, const RunInputs& run, RunProgress& progress)
        : issues_(issues), run_(run), progress_(progress) {}

    // The turn of the next issue, kept when it is quiet.
    bool TakeQuiet(IssueWork& work) {
        if (!QuietTurn(issues_[progress_.Next], work)) return false;
        turns_.push_back({progress_.Next, writes_.Count(), work, progress_.Done,
                          ATec().ATecTable.size(), Signals().SignalHitCount, std::nullopt});
        const DeferredWrites::Keeping keeping(writes_);
        RunWrites::KeptWrites() = &writes_;
        progress_.End = TakeTurn(issues_[progress_.Next], work, run_, progress_.Done,
                                 progress_.RowWriteReached);
        RunWrites::KeptWrites() = nullptr;
        turns_.back().Check = std::exchange(RunWrites::KeptCheck(), std::nullopt);
        return true;
    }

    // Sends what is kept. False when the run ends here: the session check failed (the
    // transaction then goes back, so nothing of the batch stays), a summary could not be
    // brought to the stored rows (the writes since the last commit go back), or a turn run
    // again ended the run.
    bool Send(RunWrites& writes) {
        BatchResult sent = writes_.Send();
        std::vector<Turn> turns = std::move(turns_);
        turns_.clear();
        if (sent.End == BatchEnd::Refused) {
            // A batch that found the run's transaction lost with its connection is a failed
            // write, whose loss has been told: the run's own words follow, as for any other.
            // A failed session check has told the user why.
            const bool lost =
                TransactionConnectionLost(Database().DailyConnection.ConnectionString);
            writes.Abandon();
            if (lost) RunWrites::TellFailure();
            progress_.End = IssueEnd::Failed;
            progress_.Refused = true;
            return false;
        }
        size_t failing = turns.size();
        if (sent.End == BatchEnd::StatementFailed) {
            const auto found = std::find_if(turns.rbegin(), turns.rend(), [&](const Turn& turn) {
                return turn.FirstWrite <= sent.Succeeded;
            });
            failing = static_cast<size_t>(turns.rend() - found - 1);
            // The transaction taken back to before the failing turn.
            ExecuteOnDaily("ROLLBACK TO SAVEPOINT manual_issue");
            ExecuteOnDaily("RELEASE SAVEPOINT manual_issue");
        }
        if (!KeepSummaries(turns, failing, sent)) {
            writes.Abandon();
            progress_.End = IssueEnd::Failed;
            return false;
        }
        return failing == turns.size() || RunAgainFrom(turns, failing);
    }

  private:
    struct Turn {
        size_t Issue;
        size_t FirstWrite;  // the first of its writes among those kept
        IssueWork Work;     // as computed, for a second run
        int32_t Done;
        size_t ATecCount;
        int32_t HitCount;
        std::optional<SummaryCheck> Check;  // of its row, when it wrote one
    };

    // The summaries of the rows the turns before end wrote, each brought to its issue's rows
    // as stored after the writes.
    static bool KeepSummaries(const std::vector<Turn>& turns, size_t end, const BatchResult& sent) {
        for (size_t t = 0; t < end; ++t) {
            const std::optional<SummaryCheck>& check = turns[t].Check;
            if (!check || KeepSummaryOfStoredRows(check->IssueId, check->Written,
                                                  sent.Answers.at(check->Read)))
                continue;
            RunWrites::TellFailure();
            return false;
        }
        return true;
    }

    // The main thread's records taken back to where the failing turn found them; then the
    // turns from it, each waiting for its writes.
    bool RunAgainFrom(std::vector<Turn>& turns, size_t first) {
        const Turn& from = turns[first];
        ATecState& atec = ATec();
        atec.ATecTable.resize(from.ATecCount);
        atec.ATecCount = static_cast<int16_t>(atec.ATecTable.size());
        SignalState& hits = Signals();
        hits.SignalHitCount = from.HitCount;
        hits.SignalHitList.resize(static_cast<size_t>(from.HitCount) + 1);
        progress_.Done = from.Done;
        ProgressWindow().Bar()->setValue(progress_.Done);
        for (auto turn = turns.begin() + static_cast<std::ptrdiff_t>(first); turn != turns.end();
             ++turn) {
            progress_.End = TakeTurn(issues_[turn->Issue], turn->Work, run_, progress_.Done,
                                     progress_.RowWriteReached);
            if (progress_.End != IssueEnd::Done) return false;
            ProgressWindow().Bar()->setValue(++progress_.Done);
        }
        return true;
    }

    const std::vector<IssueInput>& issues_;
    const RunInputs& run_;
    RunProgress& progress_;
    DeferredWrites writes_{Database().DailyConnection};
    std::vector<Turn> turns_;
};

// The server reads the next issue's first rows of each catalog (the daily bars, and the
// monthly and weekly bars its reading will ask for) while this issue's turn is taken and the
// next one's reading begins. Where those of the other catalogs are kept already, only the
// daily ones go.
void SendReadsAhead(const IssueInput& next, const RunInputs& run, bool othersKept) {
    SendBarNumbersAhead(next.Id, kDailyTable);
    if (othersKept) return;
    if (run.Options.Any()) SendBarNumbersAhead(next.Id, kMonthlyTable);
    if (ReadsWeekly(next)) SendBarNumbersAhead(next.Id, kWeeklyTable);
}

// The issues whose monthly and weekly bars are read together where the server grants too few
// connections to keep every catalog the run reads open beside the daily catalog's transaction
// and the session checks: each of those catalogs is then visited once for this many issues
// instead of once for each, and a visit costs a connection let go and another made.
constexpr size_t kIssuesReadTogether = 256;

// The monthly and weekly bars that the issues from first on will read, kept for them.
void KeepOtherReadsAhead(const std::vector<IssueInput>& issues, size_t first,
                         const RunInputs& run) {
    const size_t end = std::min(issues.size(), first + kIssuesReadTogether);
    std::vector<std::string> monthly;
    std::vector<std::string> weekly;
    for (size_t k = first; k < end; ++k) {
        if (run.Options.Any()) monthly.push_back(issues[k].Id);
        if (ReadsWeekly(issues[k])) weekly.push_back(issues[k].Id);
    }
    if (!monthly.empty()) KeepBarNumbersAhead(monthly, kMonthlyTable);
    if (!weekly.empty()) KeepBarNumbersAhead(weekly, kWeeklyTable);
}

// Every issue in order, each under its savepoint, committing as it goes. With more than
// one thread, workers compute ahead; afterwards the main thread's records are brought to
// the state the last issue's turn leaves them in, as a run on one thread has them.
bool RunIssues(const std::vector<IssueInput>& issues, const RunInputs& run, RunWrites& writes,
               int threads) {
    QProgressBar* bar = ProgressWindow().Bar();
    const bool server =
        EngineOf(Database().DailyConnection.ConnectionString) == SqlEngine::Postgres;
    // A server that cannot grant this thread every catalog at once grants no worker a set
    // either: the run reads the other catalogs' bars of many issues at each visit instead.
    const bool fewSlots = server && !HoldCatalogsAtOnce(CatalogsRead(issues, run));
    std::optional<IssueWorkers> workers;
    if (threads > 1 && !fewSlots) {
        workers.emplace(issues, run, threads);
        if (!workers->AnyStanding()) workers.reset();
    }
    RunProgress progress;
    // Whatever way the run ends, no read ahead is left pending on a connection.
    struct DropReadsAhead {
        ~DropReadsAhead() { DropReadAhead(); }
    } dropReadsAhead;
    std::optional<KeptTurns> kept;
    if (server) kept.emplace(issues, run, progress);
    for (; progress.Next < issues.size(); ++progress.Next) {
        const IssueInput& issue = issues[progress.Next];
        IssueWork work;
        if (workers) {
            work = workers->Take(progress.Next);
        } else if (kept) {
            if (fewSlots && progress.Next % kIssuesReadTogether == 0)
                KeepOtherReadsAhead(issues, progress.Next, run);
            // The whole issue first, so that its turn can be kept; a cancel still comes
            // before the kagi work.
            ComputeIssue(issue, run, work,
                         [&] { return !(work.HasBars && Progress().CancelRequested == -1); });
            if (progress.Next + 1 < issues.size())
                SendReadsAhead(issues[progress.Next + 1], run, fewSlots);
        } else {
            TakeInterleavedTurn(issue, run, progress);
        }
        if ((workers || kept) && !(kept && kept->TakeQuiet(work))) {
            if (kept && !kept->Send(writes)) break;
            progress.End = TakeTurn(issue, work, run, progress.Done, progress.RowWriteReached);
        }
        if (progress.End != IssueEnd::Done) break;
        bar->setValue(++progress.Done);
        if (progress.Done % kCommitEvery != 0) continue;
        if (kept && !kept->Send(writes)) break;
        if (!writes.CommitAndBegin()) return false;
    }
    if (kept) kept->Send(writes);
    // An issue's record stays only beside its row: the turn that ended the run wrote none.
    KeepRecords(static_cast<size_t>(progress.Done));
    // Workers, or kept turns sent back, leave the main thread's records on another issue.
    if ((workers || kept) && !issues.empty() && !progress.Refused) {
        workers.reset();
        BringRecordsTo(issues, std::min(static_cast<size_t>(progress.Done), issues.size() - 1), run,
                       progress.End, progress.RowWriteReached);
    }
    return progress.End == IssueEnd::Done;
}

// The previous "ATec.dat", whose bytes beyond this run's records stay.
bool ReadPreviousATec(std::string& bytes) {
    const std::string path = AppPath() + kATecFileName;
    if (!FileExists(path)) return true;
    std::string error;
    if (ReadRegularFile(path, bytes, error)) return true;
    MsgWarn(error + SetAsideIfNotRegular(path));
    return false;
}

bool WriteRunATec(const std::string& previous) {
    return RunTrapped([&previous] {
        std::string error;
        const std::string image = EncodeATecOver(ATec().ATecTable, previous);
        if (!WriteFileAtomically(AppPath() + kATecFileName, image, error))
            throw std::runtime_error(error);
    });
}

}  // namespace

bool MakeAnalysisIssueSql(const MarketScope& scope, std::string& sql) {
    sql.clear();
    std::string where;
    if (scope.OPT_指定 == -1) {
        std::string list;
        for (const ScopeMarket& market : kScopeMarkets)
            if (scope.*market.Field == 1) list += std::string("'") + market.Code + "' ,";
        std::string condition;
        if (!list.empty())
            condition = std::string(kIssueAttrTable) + ".市場コード IN (" +
                        list.substr(0, list.size() - 2) + ") OR ";
        const bool upper = scope.注目Max.Check == 1;
        const bool lower = scope.注目Min.Check == 1;
        if (upper && lower) {
            condition += "(注目 <= " + WatchBound(scope.注目Max) +
                         " AND 注目 >= " + WatchBound(scope.注目Min) + ") OR ";
        } else if (upper) {
            condition += "(注目 <= " + WatchBound(scope.注目Max) + " AND 注目 > 0) OR ";
        } else if (lower) {
            condition += "注目 >= " + WatchBound(scope.注目Min) + " OR ";
        }
        if (condition.empty()) return false;
        where = " WHERE " + condition.substr(0, condition.size() - 4);
    }
    sql = MakeIssueAttrSql("") + where + " ORDER BY 銘柄ID ASC";
    return true;
}

IndicatorOptions IndicatorOptionsOf(const UserSettei& settings) {
    return {settings.CHK_高値圏006M == 1, settings.CHK_高値圏120M == 1, settings.CHK_MAx == 1,
            settings.CHK_乖離率D == 1, settings.CHK_出増005D == 1};
}

bool RunManualAnalysis() {
    RunWrites::FailureTold() = false;
    std::string sql;
    bool found = false;
    if (!RunTrapped([&] { found = MakeAnalysisIssueSql(Settei().Record.ManualSettei, sql); }))
        return false;
    if (!found) {
        MsgInfo(kNoIssuesFoundMessage);
        return true;
    }
    return RunAnalysisLoop(sql);
}

bool RunAnalysisLoop(const std::string& sql, int threads) {
    // An earlier run's COMMIT whose end was not known is asked after before anything of this
    // run is read: found saved, the records and the file this run starts from follow it.
    SettleKeptCommits(Database().DailyConnection.ConnectionString);
    RecordsetPtr rows;
    std::string statement = sql;
    if (!ExecuteSql(Database().DailyConnection, statement, rows)) return false;
    if (rows->RecordCount() == 0) {
        MsgInfo(kNoIssuesFoundMessage);
        CloseRecordset(rows);
        return true;
    }
    // The file's count is a signed 16-bit number.
    if (rows->RecordCount() > 32767) {
        MsgWarn(kErrOverflow);
        CloseRecordset(rows);
        return false;
    }
    RunInputs run;
    run.Total = rows->RecordCount();
    run.Options = IndicatorOptionsOf(Settei().Record.UserSettei);
    std::string previous;
    if (run.Options.Any() && !ReadPreviousATec(previous)) {
        CloseRecordset(rows);
        return false;
    }
    QProgressBar* bar = ProgressWindow().Bar();
    bar->setEnabled(true);
    bar->setMaximum(run.Total);
    bar->setValue(0);
    Signals() = SignalState{};
    ATecState& atec = ATec();
    ATecState earlier = std::exchange(atec, ATecState{});
    atec.ATecTable.reserve(static_cast<size_t>(run.Total));

    // A run whose COMMIT's end was not known, once found saved: the records and the file are
    // those of the issues it stored, as after a run that ended there.
    RunWrites writes([options = run.Options.Any(), previous](std::vector<ATecRecord> records) {
        if (!options || records.empty()) return;
        ATecState& atec = ATec();
        atec.ATecTable = std::move(records);
        atec.ATecCount = static_cast<int16_t>(atec.ATecTable.size());
        WriteRunATec(previous);
    });
    bool ok = writes.Begin() && ResetAnalysisFlags() &&
              RunTrapped([&] { run.StartDate = DateToNum(Settei().Record.UserSettei.DPC_開始); }) &&
              RunIssues(IssuesOf(*rows), run, writes, ThreadsOfRun(threads));
    if (!writes.Commit()) ok = false;
    writes.DropUncommittedRecords();
    // Whatever the end, the file holds the records this run wrote, counted as many. A run
    // that wrote none, or whose options are off, has no results of its own: the earlier ones
    // stay, in the file and for the compound search. The compound search works from the
    // records in memory until the next start reads the file: a file that cannot be written
    // leaves the earlier ones in both.
    if (!run.Options.Any() || atec.ATecTable.empty()) {
        atec = std::move(earlier);
    } else if (!WriteRunATec(previous)) {
        atec = std::move(earlier);
        ok = false;
    }
    CloseRecordset(rows);
    return ok;
}

bool CalcAnalysisIndicators(const std::string& issueId, const IndicatorOptions& options) {
    IndicatorWork work;
    return ComputeIndicators(issueId, options, work) && WriteIndicators(issueId, std::move(work));
}

bool ClearAnalysisResult() {
    KagiAnalysis().AnalysisResult = AnalysisResultRec{};
    return true;
}

bool WriteAnalysisRow(const std::string& issueId) {
    bool written = false;
    IgnoringErrors([&] {
        AnalysisResultRec& result = KagiAnalysis().AnalysisResult;
        TakeLatestBar(SeriesLoading().LatestBarSummary, result);
        std::vector<IssueEdit>& queue = IssueEdits().EditQueue;
        queue = AnalysisRowEdits(result);
        written = MakeIssueUpdateSql(queue, issueId);
    });
    if (!written) RunWrites::TellFailure();
    return written;
}

bool ResetAnalysisFlags() {
    std::string statement = std::string("UPDATE ") + kIssueAttrTable +
                            " SET 斜線D = 0, 関門D = 0   , 斜線M = 0, 関門M = 0";
    // On the server the reset takes the rows in 銘柄ID order, the order in which the turns of
    // every run take them, so that two runs at once wait for each other and never deadlock;
    // a bare UPDATE takes them in the order they are stored, which each write changes. SQLite
    // lets one writer at a time into the whole file.
    if (EngineOf(Database().DailyConnection.ConnectionString) == SqlEngine::Postgres)
        statement += std::string(" WHERE 銘柄ID IN (SELECT 銘柄ID FROM ") + kIssueAttrTable +
                     " ORDER BY 銘柄ID FOR UPDATE)";
    // A failure has been shown and ends the run; it is taken back, so that the transaction on
    // PostgreSQL can still end.
    RunWrites::BeginIssue();
    const bool reset = ExecuteOnDaily(statement);
    if (!reset) {
        RunWrites::TakeBackIssue();
        RunWrites::TellFailure();
    }
    RunWrites::EndIssue();
    return reset;
}

bool AnalysisWriteFailureTold() {
    return RunWrites::FailureTold();
}
