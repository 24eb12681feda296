#pragma once
// The message sink of a benchmark that runs a job of the program: every question is answered
// OK, and the warnings, which a clean run never shows, are counted.
#include <string>

#include "platform/message_box.h"

class CountingSink : public MessageSink {
  public:
    int Show(MsgKind kind, const std::string& text, const std::string&) override {
        if (kind == MsgKind::Warn) {
            ++warnings;
            lastWarning = text;
        }
        return kAnswerOk;
    }
    int warnings = 0;
    std::string lastWarning;
};
