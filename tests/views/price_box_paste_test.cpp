// ctest-labels: lineedit edges
// The barrier panel's price boxes against a text that comes other than by typing, by every way
// a user brings one: what a box cannot take is refused whole and told once with the box's
// message.
#include <gtest/gtest.h>

#include "support/paste_ways.h"
#include "support/scripted_sink.h"
#include "support/virtual_display.h"
#include "ui/input_boxes.h"
#include "views/line_panel_fixture.h"

namespace {

using PriceBoxPasteTest = LinePanelFixture;

// A tenth digit, a letter, a sign, a point or a line break is refused with "数値を入力して
// ください。"; the digits that fit go in.
TEST_F(PriceBoxPasteTest, EachPriceBoxRefusesAPasteItCannotTakeWithItsMessage) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    Open(6);
    window->MenuItem("MNU_関門")->trigger();
    ASSERT_TRUE(ShasenKanmonEditing());
    ScriptedSink sink;
    for (const char* name : {"TXT_Max", "TXT_Min"}) {
        SCOPED_TRACE(name);
        QLineEdit* box = EditPanel().PriceBox(name);
        const QString one = QStringLiteral("1");
        for (const char* unfit : {"222222222", "x", "-1", "1.5", "2\n"})
            ExpectEveryWayRefuses(box, one, QString::fromLatin1(unfit), kNotNumericMessage, sink);
        ExpectEveryWayTakes(box, one, QStringLiteral("22222222"), sink);
    }
}

}  // namespace
