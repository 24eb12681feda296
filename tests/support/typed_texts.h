#pragma once
// Text typed into a box the way an input method commits it (QTest::keyClicks aborts on text
// that is not Latin), and the cases of typed text that a code page 932 file cannot keep.
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <string>

// The box's whole text replaced by text, as the user selects it and commits new text.
inline void CommitText(QLineEdit* box, const std::string& text) {
    box->setFocus();
    box->selectAll();
    QInputMethodEvent event;
    event.setCommitString(QString::fromStdString(text));
    QApplication::sendEvent(box, &event);
}

// A box, the text typed into it, the character its refusal names and the refusal.
struct RefusedText {
    const char* box;
    const char* typed;
    const char* named;
    const char* message;
};
