#pragma once
// Text entered the way an input method commits it: QTest::keyClicks aborts on text that
// is not Latin.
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
