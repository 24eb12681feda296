#pragma once
// A virtual X display (Xvfb) for the tests that need what only a window system gives: the
// window names it holds, the selection clipboard that the middle mouse button pastes from.
#include <QProcess>
#include <QString>

class VirtualDisplay {
  public:
    // Display() stays empty when no Xvfb could be started.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const QString& Display() const { return display_; }
    // The names of the display's windows, as the window system holds them (xwininfo).
    QString WindowNames() const;

  private:
    QProcess server_;
    QString display_;
};

// The offscreen platform has no selection clipboard. A test that needs one starts with
//     if (RanOnVirtualDisplay()) return;
// which, where the clipboard is missing, runs this same test again in a copy of the test
// program on a virtual X display, makes the copy's result this test's, and returns true; where
// the clipboard is there (in the copy), it returns false and the test goes on.
bool RanOnVirtualDisplay();
