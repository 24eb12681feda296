#pragma once
// The ways a text reaches a box other than by typing, as a user brings it: Ctrl+V and
// Shift+Insert with the clipboard set, a drop, an input method's commit, and the middle
// button's paste of the selection; and the check that a number box refuses a text it cannot
// take whole by every way, told with its message once.
#include <qnamespace.h>

#include <QString>
#include <functional>
#include <vector>

class QLineEdit;
class ScriptedSink;

using PasteWay = std::function<void(QLineEdit* box, const QString& text)>;

struct NamedPasteWay {
    const char* name;
    PasteWay way;
    bool overSelection;  // replaces the selected text; the others go in where they land
};

void TypeKeys(QLineEdit* box, const QString& text);
PasteWay PasteKey(Qt::Key key, Qt::KeyboardModifiers modifiers);
// Dropped near the box's right edge, after its text.
void DropText(QLineEdit* box, const QString& text);
void InputMethodCommit(QLineEdit* box, const QString& text);
// The selection clipboard set, and the middle button clicked near the box's right edge.
void MiddleButtonPaste(QLineEdit* box, const QString& text);

// Every way: the middle button's only where the platform has a selection clipboard (on the
// offscreen platform it has none: see RanOnVirtualDisplay).
std::vector<NamedPasteWay> PasteWays();

// For each way: the box shows `before` with the cursor at its end, then `pasted` comes. A
// text the box cannot take leaves `before` in the box, selected, and `refusal` told once;
// without a refusal (a box that has no message) nothing is told. A text it takes is added
// after `before`, and nothing is told.
void ExpectEveryWayRefuses(QLineEdit* box, const QString& before, const QString& pasted,
                           const char* refusal, ScriptedSink& sink);
void ExpectEveryWayTakes(QLineEdit* box, const QString& before, const QString& pasted,
                         ScriptedSink& sink);
// The same for a text the box keeps otherwise than it came: kept is added after `before`.
void ExpectEveryWayKeeps(QLineEdit* box, const QString& before, const QString& pasted,
                         const QString& kept, ScriptedSink& sink);
// The rule of a box of free text (BindTextBox), by every way, on a box showing `before`: line
// ends come in as blanks and a NUL is refused and told; a name or memo box of Qt's 32,767
// characters refuses and tells 32,766 "a" and a pair of halves, and a sign-in box (cuts) of
// 100 keeps the first 100 characters of a longer text, never half of a pair.
void ExpectEveryWayKeepsWhatItDraws(QLineEdit* box, const QString& before, bool cuts,
                                    ScriptedSink& sink);
