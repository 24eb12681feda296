// ctest-labels: compoundsearch edges
// The compound search's number boxes against a text that comes other than by typing (the
// paste keys, a drop, the middle button's paste of the selection, an input method): each box
// takes what typing could put there, up to its length, and refuses anything else whole with
// its message. A refused text is neither stored nor searched with.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compound_search_fixture.h"
#include "platform/app_path.h"
#include "support/paste_ways.h"
#include "support/virtual_display.h"

namespace {

// The conditions' number boxes with their lengths, and a text with a sign or a point that
// each takes into an empty box (nullptr: digits only, so a sign is refused).
const struct {
    const char* check;
    const char* box;
    int length;
    const char* signedText;
} kBoxes[] = {
    {"CHK_注目Min", "TXT_注目Min", 3, nullptr},
    {"CHK_注目Max", "TXT_注目Max", 3, nullptr},
    {"CHK_UpMin", "TXT_UpMin", 3, nullptr},
    {"CHK_UpMax", "TXT_UpMax", 3, nullptr},
    {"CHK_DownMin", "TXT_DownMin", 3, nullptr},
    {"CHK_DownMax", "TXT_DownMax", 3, nullptr},
    {"CHK_乖離005DMin", "TXT_乖離005DMin", 8, "-12.5"},
    {"CHK_乖離005DMax", "TXT_乖離005DMax", 8, "-12.5"},
    {"CHK_乖離025DMin", "TXT_乖離025DMin", 8, "-12.5"},
    {"CHK_乖離025DMax", "TXT_乖離025DMax", 8, "-12.5"},
    {"CHK_下限", "TXT_Min", 9, nullptr},
    {"CHK_上限", "TXT_Max", 9, nullptr},
    {"CHK_前日Min", "TXT_前日Min", 10, "-123"},
    {"CHK_前日Max", "TXT_前日Max", 10, "-123"},
    {"CHK_出来高Min", "TXT_出来高Min", 11, nullptr},
    {"CHK_出来高Max", "TXT_出来高Max", 11, nullptr},
};

QString Digits(int count) {
    return QString(count, QLatin1Char('1'));
}

// The text a condition's box left in "Settei.ini": a two-byte length, then its bytes.
std::string SavedText(const char* field) {
    std::string image;
    EXPECT_TRUE(ReadWholeFile(AppPath() + "/" + kSetteiFileName, image));
    const int64_t at = SetteiImageOffset(Settei().Record, field);
    if (at < 0 || at + 2 > static_cast<int64_t>(image.size())) return "(none)";
    const int length =
        static_cast<unsigned char>(image[at]) | static_cast<unsigned char>(image[at + 1]) << 8;
    return image.substr(at + 2, length);
}

}  // namespace

// Every number box takes, by every way, the digits that fit its length and refuses one more,
// a letter and a sign or point it does not take, each told once with "数値を入力してください。".
TEST_F(CompoundSearchTest, EveryNumberBoxRefusesAPasteItCannotTakeWholeAndSaysSo) {
    RanOnVirtualDisplay();  // the same again where the middle button pastes the selection
    ShowForPastes();
    for (const auto& row : kBoxes) {
        SCOPED_TRACE(row.box);
        QLineEdit* box = Usable(row.box);
        const QString five = QStringLiteral("5");
        ExpectEveryWayRefuses(box, five, Digits(row.length), kNotNumeric, sink);
        ExpectEveryWayRefuses(box, five, QStringLiteral("1x"), kNotNumeric, sink);
        ExpectEveryWayRefuses(box, five, QStringLiteral("2\n"), kNotNumeric, sink);
        ExpectEveryWayTakes(box, five, Digits(row.length - 1), sink);
        if (row.signedText) {
            ExpectEveryWayTakes(box, QString(), QString::fromLatin1(row.signedText), sink);
            ExpectEveryWayRefuses(box, five, QStringLiteral("-1"), kNotNumeric, sink);
        } else {
            ExpectEveryWayRefuses(box, QString(), QStringLiteral("-1"), kNotNumeric, sink);
            ExpectEveryWayRefuses(box, QString(), QStringLiteral("1.5"), kNotNumeric, sink);
        }
    }
}

// A stored text longer than a box takes still loads as it is: the length limits what comes
// in, not what the window shows.
TEST_F(CompoundSearchTest, ABoxLengthCutsNoStoredText) {
    Settei().Record.SearchSettei.株価Min.Text = "12345678901";
    Open();
    EXPECT_EQ(Text(Get("TXT_Min")), "12345678901");
}

// The four pastes that were once shown whole, then kept in "Settei.ini" and searched with: each
// is refused and told, and OK (Enter in the box, or a click) keeps the number the box showed.
TEST_F(CompoundSearchListTest, ARefusedPasteIsNeitherStoredNorSearchedWith) {
    const struct {
        int tab;
        const char* check;
        const char* box;
        const char* field;
        const char* pasted;
        const char* kept;
        NamedPasteWay way;
        bool enter;  // OK by Enter in the box, else by a click
    } cases[] = {
        {3,
         "CHK_下限",
         "TXT_Min",
         "SearchSettei.TXT_Min",
         "12345678901",
         "0",
         {"Ctrl+V", PasteKey(Qt::Key_V, Qt::ControlModifier), true},
         true},
        {3,
         "CHK_出来高Max",
         "TXT_出来高Max",
         "SearchSettei.TXT_出来高Max",
         "1234567890123",
         "0",
         {"drop", DropText, false},
         false},
        {1,
         "CHK_前日Min",
         "TXT_前日Min",
         "SearchSettei.TXT_前日Min",
         "-123456789012",
         "0",
         {"Shift+Insert", PasteKey(Qt::Key_Insert, Qt::ShiftModifier), true},
         true},
        {0,
         "CHK_注目Max",
         "TXT_注目Max",
         "SearchSettei.TXT_注目Max",
         "1000",
         "1",
         {"input method", InputMethodCommit, true},
         false},
    };
    std::vector<std::string> all = Codes();
    std::sort(all.begin(), all.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        sink.Expect(MsgKind::Warn, kNotNumeric);
        Answer([&c](FRM_複合検索& w) {
            w.Tabs()->setCurrentIndex(c.tab);
            if (c.tab == 0) Get<QRadioButton>(w, "OPT_指定")->click();
            Get<QCheckBox>(w, c.check)->click();
            QLineEdit* box = Get(w, c.box);
            box->selectAll();
            c.way.way(box, QString::fromLatin1(c.pasted));
            EXPECT_EQ(Text(box), c.kept);
            if (c.enter) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                Get<QPushButton>(w, "CMD_OK")->click();
            }
            // Closed on every way out, so a failure never leaves the test waiting on the dialog.
            if (w.isVisible()) w.reject();
        });
        EXPECT_TRUE(sink.AllShown());
        EXPECT_EQ(Search().SearchApplied, -1) << "OK went ahead";
        EXPECT_EQ(SavedText(c.field), c.kept);
        // The search ran with the kept number, which every issue passes: all are listed.
        std::vector<std::string> listed = Codes();
        std::sort(listed.begin(), listed.end());
        if (std::string(c.box) == "TXT_Min") EXPECT_EQ(listed, all);
        Search().SearchApplied = 0;
    }
}
