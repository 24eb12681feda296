#include "app/main_sequence.h"

#include <QApplication>
#include <QPointer>
#include <stdexcept>
#include <string>

#include "acquisition/mail_data_window.h"
#include "foundation/connection_registry.h"
#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/printer_setup.h"
#include "foundation/selection.h"
#include "foundation/signin.h"
#include "foundation/startup.h"
#include "maintenance/commands.h"
#include "platform/busy_pointer.h"
#include "platform/end_signals.h"
#include "platform/message_box.h"
#include "platform/program_end.h"
#include "platform/run_time_errors.h"
#include "portfolio/commands.h"
#include "portfolio/news_file.h"
#include "portfolio/portfolio_file.h"
#include "printing/commands.h"
#include "screening/atec_file.h"
#include "screening/commands.h"
#include "views/chart_commands.h"
#include "views/list_services.h"
#include "views/logon_window.h"
#include "views/main_frame.h"
#include "views/selection_window.h"
#include "views/splash_window.h"

namespace {

constexpr const char* kStartupErrorTag = "main_ERR";
constexpr const char* kInterrupted = "処理が中断されました。";

// A step of the start-up before the sign-in: its failure is passed over.
template <typename Step>
void IgnoreFailure(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

// A step that reported its own failure: the start-up takes its error path with an empty
// description, since the step's message already told the user what went wrong.
struct StepReported : std::runtime_error {
    StepReported() : std::runtime_error("") {}
};

void ShowSplash(QPointer<FRM_見出し>& splash) {
    splash = new FRM_見出し;
    splash->show();
    LetPaintsRun();
}

// A step that shows its own failure; the start-up names the step and takes its error path.
void ReportedStep(bool (*step)(), const char* name) {
    if (step()) return;
    MsgWarn(name);
    throw StepReported();
}

// The start-up list in the selection window, shown in the main frame. The frame exists
// before the list is filled, so the fill's count reaches its status bar.
void ShowStartupList() {
    InstallViewsCommands();
    MainFrame();
    ShowIssueList(SelectionWindow().Grid(), kListStartup);
    ShowSelectionList();
}

// The start-up after the sign-in, up to the list shown and the start-up files read. The
// splash's animation runs on its own timer in this one thread: between the steps its timer
// and its painting get their turn. Input waits until the program is ready, so no command
// starts half-way through the start-up.
void StartSignedIn(QPointer<FRM_見出し>& splash) {
    InstallPortfolioCommands();
    ReadTextStores();
    ShowSplash(splash);
    if (!OpenPriceDatabases()) throw StepReported();
    LetPaintsRun();
    Search().SearchApplied = 0;
    Views().ListReloadPending = 0;
    LoadWorkingSettings(Views().DisplayCount);
    GetSijou();
    LetPaintsRun();
    ShowStartupList();
    LetPaintsRun();
    PrinterSetup().OsVersionFlag = PlatformOsVersionFlag();
    ReportedStep(SetRSALL, "SetRSALL");
    LetPaintsRun();
    ReportedStep(GetSijou, "GetSijou");
    LoadPfFile();
    IssueSearch().SearchFromPf = 0;
    LoadNewsFile();
    LetPaintsRun();
    LoadATec();
}

bool AnyWindowShown() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) return true;
    }
    return false;
}

// A second copy ends without a word, as the first one is on the screen already; a folder that
// kabuto-install is changing or left half changed, and a lock that cannot be made, end the
// start with the reason and what to do.
bool HoldsProgramFolder() {
    LockFailure failure;
    switch (TakeInstanceLock(&failure)) {
        case InstanceLock::Taken:
            return true;
        case InstanceLock::HeldElsewhere:
            return false;
        case InstanceLock::InstallRunning:
            MsgWarn(InstallCommandRunsMessage());
            return false;
        case InstanceLock::InstallStopped:
            MsgWarn(InstallCommandStoppedMessage(failure.StoppedBy));
            return false;
        case InstanceLock::Failed:
            MsgWarn(InstanceLockFailedMessage(failure));
            return false;
    }
    return false;
}

bool ProgramRuns() {
    return MainFrameExists() && MainFrame().isVisible();
}

}  // namespace

bool Main() {
    if (!HoldsProgramFolder()) return false;
    // The menus and the toolbar start the subsystems' commands through these routines.
    InstallScreeningCommands();
    InstallAcquisitionCommands();
    InstallPrintingCommands();
    InstallMaintenanceCommands();
    IgnoreFailure(RemoveInterruptedWrites);
    IgnoreFailure(MakeMailDataFolder);
    IgnoreFailure(LoadSavedSignIn);
    IgnoreFailure(AskForSignIn);
    if (!HasSignInPair()) {
        MsgPlain(kSignInNeededMessage);
        return false;
    }
    switch (SignInUser()) {
        case SigninResult::SignedIn:
            break;
        case SigninResult::InvalidUser:
            // The sign-in window stays open; the program ends when it is closed.
            ShowLogonWindowModeless();
            return AnyWindowShown();
        case SigninResult::Failed:
            return false;
    }
    // An end before the main frame runs signs out, so the next start meets no double
    // sign-in question.
    SignOutOnEarlyEnd signOut;
    QPointer<FRM_見出し> splash;
    try {
        StartSignedIn(splash);
    } catch (const std::exception& error) {
        MsgWarn(std::string(kStartupErrorTag) + ErrorDescription(error));
        MsgInfo(kInterrupted);
    }
    if (splash) splash->close();
    if (!ProgramRuns()) return false;
    signOut.Keep();
    return true;
}

int RunProgram() {
    // The system's request to end closes the main frame as the user would, so the
    // program signs out and writes its text stores. Before the sign-in there is nothing
    // to keep and the program ends at once; after the sign-in the request waits for the
    // start-up to finish, even where the start-up lets the splash run with the frame shown.
    // The handler is installed once for the process: what it reads lives as long.
    struct EndRequest {
        bool requested = false;
        bool starting = true;
    };
    static EndRequest end;
    end = EndRequest{};
    // The display gone ends the program as the system's request does, but at once: the
    // process ends as soon as this returns. An end before the main frame runs signs out, as the
    // start-up's own early end does; the frame, once there, ends once, never after its close.
    EndOnDisplayLoss([] {
        if (Signin().SessionStamp.empty()) return;
        if (MainFrameExists()) {
            MainFrame().EndWithoutDisplay();
        } else if (end.starting) {
            SetProgramEndPending(true);
            SignOutSession();
        }
    });
    CloseOnEndSignals([] {
        end.requested = true;
        if (!end.starting && MainFrameExists()) {
            MainFrame().close();
        } else if (Signin().SessionStamp.empty()) {
            QCoreApplication::exit(0);
        }
    });
    const bool runs = Main();
    end.starting = false;
    int status = 0;
    if (runs && end.requested) {
        if (MainFrameExists()) MainFrame().close();
    } else if (runs) {
        status = QApplication::exec();
    }
    // The close shuts the catalogs; a start that ended before the main frame ran (a sign-in
    // refused or declined, an end requested at its question, a sign-in window closed) has had
    // none, and its catalogs are closed here rather than left to the exit.
    DisconnectAllCatalogs();
    return status;
}
