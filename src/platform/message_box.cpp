/*
 * Routes every message box of the program through one sink and turns the pressed button into an
 * answer code. A thread's own sink goes first, then the program-wide sink, which falls back to the
 * QMessageBox sink defined here. ShowBox picks the sink and counts the boxes open on the calling
 * thread, which ShowingMessage reads. While the program's end is pending and no thread sink
 * collects messages, ShowBox shows nothing and returns the answer that Esc would give. The Msg
 * functions only choose the kind and, for YesNo, the title.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/program_end.h"

namespace {

class QtMessageSink final : public MessageSink {
  public:
    // The kind fixes the icon, the buttons and the default button, and the pressed standard button
    // is mapped back to one of the kAnswer codes.
    int Show(MsgKind kind, const std::string& text, const std::string& title) override {
        // The parent is whichever window is active, and it may be null when none is.
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(QString::fromStdString(title.empty() ? ApplicationTitle() : title));
        // Messages quote names, files and database errors: what looks like markup is text.
        box.setTextFormat(Qt::PlainText);
        box.setText(QString::fromStdString(text));
        switch (kind) {
            case MsgKind::Info:
                box.setIcon(QMessageBox::Information);
                box.setStandardButtons(QMessageBox::Ok);
                break;
            case MsgKind::Warn:
                box.setIcon(QMessageBox::Warning);
                box.setStandardButtons(QMessageBox::Ok);
                break;
            case MsgKind::OkCancel:
                box.setIcon(QMessageBox::Question);
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                box.setDefaultButton(QMessageBox::Cancel);
                break;
            case MsgKind::Plain:
                box.setIcon(QMessageBox::NoIcon);
                box.setStandardButtons(QMessageBox::Ok);
                break;
            case MsgKind::YesNo:
                box.setIcon(QMessageBox::NoIcon);
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                box.setDefaultButton(QMessageBox::Yes);
                break;
        }
        // exec runs its own event loop until the box closes and returns the standard button that
        // closed it.
        const int answer = box.exec();
        switch (answer) {
            case QMessageBox::Cancel:
                return kAnswerCancel;
            case QMessageBox::Yes:
                return kAnswerYes;
            case QMessageBox::No:
                return kAnswerNo;
            default:
                // Ok lands here. So does any other result: it counts as Cancel for an OkCancel box
                // and as Ok for the rest.
                return kind == MsgKind::OkCancel && answer != QMessageBox::Ok ? kAnswerCancel
                                                                              : kAnswerOk;
        }
    }
};

QtMessageSink qtSink;
// This is never null, because SetMessageSink puts &qtSink in place of nullptr.
MessageSink* currentSink = &qtSink;
thread_local MessageSink* threadSink = nullptr;

// Nested boxes on one thread each add one, so the count drops to zero only when the outermost
// closes.
thread_local int boxesShowing = 0;

// The answer of a box left with Esc: the one that goes on with nothing.
int EscapeAnswer(MsgKind kind) {
    switch (kind) {
        case MsgKind::OkCancel:
            return kAnswerCancel;
        case MsgKind::YesNo:
            return kAnswerNo;
        default:
            return kAnswerOk;
    }
}

int ShowBox(MsgKind kind, const std::string& text, const std::string& title = {}) {
    // A job that the program's end waits for says nothing more: the user asked for the end,
    // not for its questions or its report of being stopped.
    if (!threadSink && ProgramEndPending()) return EscapeAnswer(kind);
    // The destructor lowers the count even when Show throws.
    struct Showing {
        Showing() { ++boxesShowing; }
        ~Showing() { --boxesShowing; }
    } showing;
    return (threadSink ? threadSink : currentSink)->Show(kind, text, title);
}

}  // namespace

MessageSink* SetMessageSink(MessageSink* sink) {
    // The Qt sink is reported as nullptr, so passing the result back to SetMessageSink restores
    // it.
    MessageSink* previous = currentSink == &qtSink ? nullptr : currentSink;
    currentSink = sink ? sink : &qtSink;
    return previous;
}

MessageSink* SetThreadMessageSink(MessageSink* sink) {
    MessageSink* previous = threadSink;
    threadSink = sink;
    return previous;
}

bool ThreadKeepsMessages() {
    return threadSink != nullptr;
}

bool ShowingMessage() {
    return boxesShowing > 0;
}

std::string ApplicationTitle() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? std::string("Kabuto") : name.toStdString();
}

void MsgInfo(const std::string& text) {
    ShowBox(MsgKind::Info, text);
}
void MsgWarn(const std::string& text) {
    ShowBox(MsgKind::Warn, text);
}
int MsgOkCancel(const std::string& text) {
    return ShowBox(MsgKind::OkCancel, text);
}
void MsgPlain(const std::string& text) {
    ShowBox(MsgKind::Plain, text);
}
int MsgYesNo(const std::string& text, const std::string& title) {
    return ShowBox(MsgKind::YesNo, text, title);
}
