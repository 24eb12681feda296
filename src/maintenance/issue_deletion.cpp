#include "maintenance/issue_deletion.h"

#include <QCoreApplication>
#include <QPushButton>
#include <array>
#include <vector>

#include "foundation/database.h"
#include "foundation/issue_edit_queue.h"
#include "foundation/selection.h"
#include "foundation/sql_builders.h"
#include "foundation/trap.h"
#include "maintenance/state.h"
#include "maintenance/watch_registration.h"
#include "platform/busy_pointer.h"
#include "ui/child_windows.h"
#include "ui/progress_window.h"
#include "views/list_services.h"
#include "views/main_frame.h"

namespace {

constexpr int kDeletionProgressKind = 3;
constexpr const char* kDeletedCountText = "銘柄削除しました";

using Catalog = CatalogConnection DatabaseState::*;

struct DeleteStep {
    const char* table;
    Catalog catalog;
};

// The six deletions of an issue and their catalogs. The statements name no user: the
// lines and barriers of every user go with the issue.
constexpr std::array<DeleteStep, 6> kDeleteSteps = {{
    {"TBL銘柄属性", &DatabaseState::DailyConnection},
    {"TBL斜線", &DatabaseState::DailyConnection},
    {"TBL関門", &DatabaseState::DailyConnection},
    {"TBL日次", &DatabaseState::DailyConnection},
    {"TBL週次", &DatabaseState::WeeklyConnection},
    {"TBL月次", &DatabaseState::MonthlyConnection},
}};

constexpr std::array<Catalog, 3> kBeginOrder = {&DatabaseState::DailyConnection,
                                                &DatabaseState::WeeklyConnection,
                                                &DatabaseState::MonthlyConnection};
// The daily catalog holds the attribute row the list shows: it commits last, so that a
// failing commit leaves at worst an issue still listed with some of its periods gone,
// never bars of an issue the list no longer shows.
constexpr std::array<Catalog, 3> kCommitOrder = {&DatabaseState::WeeklyConnection,
                                                 &DatabaseState::MonthlyConnection,
                                                 &DatabaseState::DailyConnection};

std::vector<const CatalogConnection*> CatalogsIn(const std::array<Catalog, 3>& order) {
    std::vector<const CatalogConnection*> catalogs;
    for (Catalog catalog : order) catalogs.push_back(&(Database().*catalog));
    return catalogs;
}

// ChangedElsewhere: another PC had deleted the issue; the user has been told so. Unsure: a
// COMMIT's end is not known, or the deletion waits for an earlier one of the issue whose end is
// not known; the user has been told so.
enum class Deleted { Done, Failed, ChangedElsewhere, Interrupted, Unsure };

// The catalogs commit one after another, so an unknown end is one catalog's: those before it
// are committed, those after it rolled back. Only the daily catalog's decides whether the
// issue is gone; after any other the issue is still listed, and deleting it again finishes it.
// Once the server says the daily catalog's was saved, the issue counts as deleted by this PC,
// wherever the list then is: it leaves the list, and a later deletion that finds it gone does
// not take it for another PC's.
Deleted UnsureEnd(TransactionGuard& transactions, const std::string& issueId) {
    if (transactions.Unsure().ConnectionString == Database().DailyConnection.ConnectionString)
        transactions.WhenKnown("削除", [issueId] {
            IssueJobs().DeletedLate.insert(issueId);
            RemoveIssueFromList(issueId);
        });
    return Deleted::Unsure;
}

// Whether the issue found gone was deleted by this PC's own deletion, whose last COMMIT the
// server was later found to have saved.
bool GoneByOwnDeletion(const std::string& issueId) {
    return IssueJobs().DeletedLate.erase(issueId) > 0;
}

Deleted DeleteOneIssue(const std::string& issueId) {
    // Whatever is still open when the guard goes is rolled back: an interrupt, a failed
    // statement or a thrown error leave the issue whole.
    TransactionGuard transactions(CatalogsIn(kBeginOrder), IssueScope::Of(issueId));
    if (transactions.WaitsForUnsure()) return Deleted::Unsure;
    if (!transactions.IsOpen()) return Deleted::Failed;
    {
        // One unit of work: the session is checked once for the issue's six statements.
        // Every catalog is inside its transaction, so the reading opens none of its own.
        CatalogReading unit;
        switch (DeleteIssueRows(issueId)) {
            case RowsDeleted::Done:
                break;
            case RowsDeleted::Failed:
                return Deleted::Failed;
            case RowsDeleted::Gone:
                // The list this job went by is older than the catalogs: it stops here, and
                // the list is read again as the job ends.
                transactions.Rollback();
                if (GoneByOwnDeletion(issueId)) return Deleted::Done;
                MsgWarn(kChangedElsewhereMessage);
                return Deleted::ChangedElsewhere;
        }
    }
    QCoreApplication::processEvents();
    if (Progress().CancelRequested == -1) return Deleted::Interrupted;
    if (transactions.Commit(CatalogsIn(kCommitOrder))) return Deleted::Done;
    return transactions.OutcomeUnknown() ? UnsureEnd(transactions, issueId) : Deleted::Failed;
}

void FinishDeletion() {
    FinishChildDialog(-1, &MainFrame(), &ProgressWindow());
}

std::string DeletedCountText() {
    return std::to_string(Progress().ProgressCount) + kDeletedCountText;
}

}  // namespace

bool IsIndexIssue(std::string_view issueId) {
    return issueId.ends_with("100");
}

void CollectSelection(int mode) {
    if (mode == 1 || mode == 2) {
        RunTrapped([mode] { GatherSelectedRecords(mode); });
        return;
    }
    if (mode != 3) return;
    int32_t& deletable = IssueJobs().DeletableCount;
    deletable = 0;
    SetHourglass();
    RunTrapped([&deletable] {
        for (int32_t i = 0; i < IssueSelection().SelectedCount(); ++i) {
            std::string issueId;
            GetSelectedCode(i, issueId);
            if (!IsIndexIssue(issueId)) ++deletable;
        }
    });
    ResetPointer();
}

void DeleteSelectedIssues() {
    RunTrapped([] {
        CollectSelection(3);
        const int32_t deletable = IssueJobs().DeletableCount;
        if (deletable == 0) {
            MsgWarn(kNothingDeletableMessage);
            return;
        }
        const int32_t selected = IssueSelection().SelectedCount();
        std::string question = std::to_string(deletable) + "銘柄を削除しますか？";
        if (selected != deletable) question = std::to_string(selected) + "銘柄選択中 " + question;
        if (MsgOkCancel(question) != kAnswerOk) return;
        FRM_処理中& progress = ProgressWindow();
        progress.CancelButton()->setText(QStringLiteral("中断(&C)"));
        SetProgressTexts(std::to_string(deletable) + "銘柄を削除中", "銘柄を削除しています");
        StartProgressShow(deletable, &MainFrame(), &progress);
        DeleteIssuesLoop();
    });
}

void DeleteIssuesLoop() {
    enum class LoopEnd { Completed, Stopped, Interrupted };
    LoopEnd end = LoopEnd::Stopped;
    RunTrapped([&end] {
        const IssueSelectionState& selection = IssueSelection();
        for (int32_t i = 0; i < selection.SelectedCount(); ++i) {
            std::string issueId;
            GetSelectedCode(i, issueId);
            if (IsIndexIssue(issueId)) continue;
            switch (DeleteOneIssue(issueId)) {
                case Deleted::Done:
                    break;
                case Deleted::Failed:
                    // The engine's description has been shown; the program's own follows.
                    MsgWarn(kUpdateFailedMessage);
                    return;
                case Deleted::ChangedElsewhere:
                case Deleted::Unsure:
                    return;
                case Deleted::Interrupted:
                    end = LoopEnd::Interrupted;
                    return;
            }
            StepProgress(kDeletionProgressKind);
            SetProgressText(2, DeletedCountText());
        }
        end = LoopEnd::Completed;
    });
    if (end == LoopEnd::Completed) EndProgress();
    FinishDeletion();
    if (end == LoopEnd::Interrupted) MsgInfo(DeletedCountText());
    if (end != LoopEnd::Completed) return;
    MsgInfo(kJobDoneMessage);
    ClearIssueWorkArray();
}

// The attribute row goes first: its deletion holds the row, so that another PC's line or
// barrier save, which holds it too, waits for this job and then finds the issue gone.
RowsDeleted DeleteIssueRows(const std::string& issueId) {
    for (const DeleteStep& step : kDeleteSteps) {
        const bool attributes = &step == &kDeleteSteps.front();
        std::string statement = MakeDeleteSql(step.table) + " WHERE 銘柄ID = ?";
        if (attributes) statement += " RETURNING 銘柄ID";
        RecordsetPtr result;
        if (!ExecuteSql(Database().*step.catalog, statement, result, {issueId}))
            return RowsDeleted::Failed;
        if (attributes && result->RecordCount() == 0) return RowsDeleted::Gone;
    }
    return RowsDeleted::Done;
}

void RunOptimize() {}
