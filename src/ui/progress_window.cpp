/*
 * Runs the one shared progress window and the counters a long job advances through the state
 * returned by Progress(). StartProgress clears any leftover cancel, picks a step from the item
 * count and sets the bar's maximum. StepProgress counts each item, but touches the bar and the
 * second text line only when the count reaches NextMark, which is once every Step items.
 * EndProgress fills the bar. The cancel button sets CancelRequested to -1 once the user confirms,
 * and the job polls that value. The window is held in a QPointer and built again whenever it is
 * gone or unloaded.
 */
#include "ui/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "foundation/trap.h"
#include "platform/app_path.h"
#include "platform/avi_player.h"
#include "platform/message_box.h"
#include "platform/program_end.h"
#include "ui/child_windows.h"

namespace {

struct KindText {
    int kind;
    bool withCount;
    const char* text;
};

constexpr KindText kKindTexts[] = {
    {3, true, "銘柄削除しました"},
    {4, false, "ﾒｰﾙﾃﾞｰﾀより更新しています"},
    {5, true, "銘柄追加しました"},
    {6, true, "銘柄の注目指定を登録しました"},
    {7, true, "銘柄の注目指定を取消しました"},
};

// count / step written with the pattern "0": halves away from zero.
int32_t RoundedRatio(int32_t count, int32_t step) {
    // Adding 0.5 before floor rounds halves upward: a count of 3 with a step of 2 gives 1.5 + 0.5,
    // which floors to 2.
    return static_cast<int32_t>(std::floor(static_cast<double>(count) / step + 0.5));
}

QPointer<FRM_処理中>& Instance() {
    static QPointer<FRM_処理中> instance;
    return instance;
}

}  // namespace

// For example, 250 items fall under 500, so the step is 10.
int32_t ProgressStepFor(int32_t total) {
    if (total < 50) return 1;
    if (total < 100) return 5;
    if (total < 500) return 10;
    if (total < 1000) return 50;
    return 100;
}

int32_t ProgressMaxFor(int32_t total) {
    total = std::max(total, 0);
    // The + 1 matches the bar's starting value of 1. For 250 items: 250 / 10 = 25, so the maximum
    // is 26. For 49 items: the step is 1, so the maximum is 50. Negative totals count as 0.
    return RoundedRatio(total, ProgressStepFor(total)) + 1;
}

int32_t ProgressValueFor(int32_t count, int32_t step, int32_t max) {
    // A count of 20 with a step of 10 gives 2 + 1 = 3; rounding up near the end can never go past
    // max.
    return std::min(RoundedRatio(count, step) + 1, max);
}

std::string ProgressKindText(int kind, int32_t n) {
    for (const KindText& entry : kKindTexts) {
        if (entry.kind != kind) continue;
        // Counted kinds put the count in front of the text, so kind 3 at 12 items reads "12"
        // followed by its text. Kinds not in the table give an empty string.
        return entry.withCount ? std::to_string(n) + entry.text : std::string(entry.text);
    }
    return {};
}

FRM_処理中::FRM_処理中(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FRM_処理中"));
    setWindowTitle(QStringLiteral("処理中..."));

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Picture1"));
    animation_ = new AviPlayer(this);
    animation_->setObjectName(QStringLiteral("Animation1"));
    animation_->setMinimumSize(48, 48);

    frame_ = new QGroupBox(QStringLiteral("状況..."), this);
    frame_->setObjectName(QStringLiteral("FRM_状況"));
    lblStatus1_ = new QLabel(frame_);
    lblStatus1_->setObjectName(QStringLiteral("LBL_状況1"));
    lblStatus2_ = new QLabel(frame_);
    lblStatus2_->setObjectName(QStringLiteral("LBL_状況2"));
    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->addWidget(lblStatus1_);
    frameLayout->addWidget(lblStatus2_);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("PRG_Bar"));
    bar_->setTextVisible(false);

    cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel_->setObjectName(QStringLiteral("CMD_cancel"));
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { AskCancel(); });

    auto* top = new QHBoxLayout;
    top->addWidget(picture_);
    top->addWidget(animation_);
    top->addWidget(frame_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    resize(420, 170);

    // Loading the window starts a fresh job state.
    ClearCancelRequest();
    ResetProgress();
    // The animation plays only when the file opens.
    if (animation_->Open(AppPath() + "v5Wait.avi")) animation_->Play();
}

void FRM_処理中::ResetProgress() {
    // The arrow over the cancel button shows the user the one thing that still responds.
    for (QWidget* busy : {static_cast<QWidget*>(this), static_cast<QWidget*>(picture_),
                          static_cast<QWidget*>(frame_), static_cast<QWidget*>(lblStatus1_),
                          static_cast<QWidget*>(lblStatus2_), static_cast<QWidget*>(bar_)}) {
        busy->setCursor(Qt::WaitCursor);
    }
    cancel_->setCursor(Qt::ArrowCursor);
    bar_->setEnabled(false);
    bar_->setMinimum(0);
    bar_->setValue(0);
    lblStatus1_->clear();
    lblStatus2_->clear();
}

void FRM_処理中::AskCancel() {
    // Only a confirmed answer sets -1; the job itself stops when it next checks the value.
    if (MsgOkCancel("処理を中断しますか？") == kAnswerOk) Progress().CancelRequested = -1;
}

void FRM_処理中::closeEvent(QCloseEvent* event) {
    // Any close that is not an unload is ignored, so the title bar cannot close the window.
    if (!IsUnloaded(this)) event->ignore();
}

FRM_処理中& ProgressWindow() {
    QPointer<FRM_処理中>& instance = Instance();
    // A null pointer means the window was deleted, and an unloaded one is replaced too, so callers
    // always get a usable window.
    if (!instance || IsUnloaded(instance)) instance = new FRM_処理中;
    return *instance;
}

void ClearCancelRequest() {
    // A pending program end keeps -1, so the job stops at its first check instead of being reset
    // to 0.
    Progress().CancelRequested = ProgramEndPending() ? -1 : 0;
}

void SetProgressText(int line, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (line == 1) ProgressWindow().Status1()->setText(shown);
    if (line == 2) ProgressWindow().Status2()->setText(shown);
    // Events run even when line is neither 1 nor 2, in which case no text changes.
    QCoreApplication::processEvents();
}

void SetProgressTexts(const std::string& text1, const std::string& text2) {
    ProgressWindow().Status1()->setText(QString::fromStdString(text1));
    ProgressWindow().Status2()->setText(QString::fromStdString(text2));
    QCoreApplication::processEvents();
}

void StartProgress(int32_t total) {
    RunTrapped([total] {
        ProgressState& state = Progress();
        // A cancel left over from an earlier job must not stop this one.
        ClearCancelRequest();
        state.ProgressCount = 0;
        state.NextMark = 0;
        state.Step = ProgressStepFor(total);
        QProgressBar* bar = ProgressWindow().Bar();
        bar->setMaximum(ProgressMaxFor(total));
        // The bar starts at 1, the same offset ProgressMaxFor and ProgressValueFor add.
        bar->setValue(1);
        QCoreApplication::processEvents();
        // NextMark is 0 while events run, and a count is at least 1 after any step, so it can only
        // match once Step is set here.
        state.NextMark = state.Step;
    });
}

void StepProgress(int kind) {
    RunTrapped([kind] {
        ProgressState& state = Progress();
        ++state.ProgressCount;
        // The check is for equality, so with a step of 10 the bar and text update at 10, 20, 30
        // and so on.
        if (state.ProgressCount != state.NextMark) return;
        SetProgressText(2, ProgressKindText(kind, state.ProgressCount));
        QProgressBar* bar = ProgressWindow().Bar();
        bar->setValue(ProgressValueFor(state.ProgressCount, state.Step, bar->maximum()));
        state.NextMark = state.ProgressCount + state.Step;
    });
}

void EndProgress() {
    QProgressBar* bar = ProgressWindow().Bar();
    // When the bar is already full, events are not run again.
    if (bar->value() == bar->maximum()) return;
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
}

void StartProgressShow(int32_t total, QWidget* owner, QWidget* progressWindow) {
    // The counters and bar are set before the window is shown, so it never appears with a previous
    // job's values.
    StartProgress(total);
    ShowChildDisabled(owner, progressWindow);
}
