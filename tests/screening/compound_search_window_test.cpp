// ctest-labels: compoundsearch charts
// The compound search window offscreen: the enable states, the key filters, leaving a
// box, the arrows, the date pair, and what 適用, OK and ｷｬﾝｾﾙ keep and show.
#include "screening/compound_search_window.h"

#include <gtest/gtest.h>

#include "compound_search_fixture.h"
#include "support/checkout_paths.h"

namespace {

// The window is expected to open with every condition input, both combos, both date pickers and
// the UpMin spinner greyed, and, because the 全て scope starts selected, with the scope checks and
// both watch-rank checks greyed as well.
TEST_F(CompoundSearchTest, InputsFollowTheirBoxesAndTheScope) {
    Open();
    const char* inputs[] = {"TXT_注目Min", "TXT_注目Max",   "TXT_前日Min",     "TXT_UpMax",
                            "TXT_Min",     "TXT_出来高Max", "TXT_乖離025DMin", "TXT_Name"};
    for (const char* name : inputs) EXPECT_FALSE(Get(name)->isEnabled()) << name;
    for (const char* name : {"CBO_転換", "CBO_業種", "DPC_開始", "DPC_終了", "UPD_UpMin"})
        EXPECT_FALSE(Get<QWidget>(name)->isEnabled()) << name;
    for (const char* name : {"CHK_東プ", "CHK_ヘラ", "CHK_注目Min", "CHK_注目Max"})
        EXPECT_FALSE(Check(name)->isEnabled()) << name;
    EXPECT_TRUE(Get<QRadioButton>("OPT_全て")->isChecked());
    // The industry combo is expected to hold 36 entries, so a stored CBO_業種 of 36 lies past its
    // end; StoredValuesTheControlsWouldRefuseReset relies on this.
    EXPECT_EQ(Get<QComboBox>("CBO_業種")->count(), 36);

    // Ticking moves into the input with its text selected; unticking greys it out.
    window->Tabs()->setCurrentIndex(1);
    // This is a real mouse click rather than setChecked, so the window's click handling runs: it
    // enables the box and its spinner, moves the focus into the box and selects the "0" the box
    // holds.
    QTest::mouseClick(Check("CHK_UpMin"), Qt::LeftButton);
    EXPECT_TRUE(Get("TXT_UpMin")->isEnabled());
    EXPECT_TRUE(Get<QWidget>("UPD_UpMin")->isEnabled());
    EXPECT_TRUE(Get("TXT_UpMin")->hasFocus());
    EXPECT_EQ(Get("TXT_UpMin")->selectedText(), QStringLiteral("0"));
    QTest::mouseClick(Check("CHK_UpMin"), Qt::LeftButton);
    EXPECT_FALSE(Get("TXT_UpMin")->isEnabled());
    EXPECT_FALSE(Get<QWidget>("UPD_UpMin")->isEnabled());

    // With 全て the watch inputs stay off even when their boxes are ticked.
    window->Tabs()->setCurrentIndex(0);
    // setChecked ticks the watch-max box while 全て still holds, so its input stays off. Only the
    // switch to 指定 enables it, and CHK_注目Min, left unticked, keeps its own input off.
    Check("CHK_注目Max")->setChecked(true);
    QTest::mouseClick(Get<QRadioButton>("OPT_指定"), Qt::LeftButton);
    EXPECT_TRUE(Get<QRadioButton>("OPT_指定")->isChecked());
    EXPECT_FALSE(Get<QRadioButton>("OPT_全て")->isChecked());
    EXPECT_TRUE(Check("CHK_東プ")->isEnabled());
    EXPECT_TRUE(Get("TXT_注目Max")->isEnabled());
    EXPECT_TRUE(Get<QWidget>("UPD_注目Max")->isEnabled());
    EXPECT_FALSE(Get("TXT_注目Min")->isEnabled());
    // Going back to 全て greys the tick box itself along with its input and spinner, even though the
    // box stays ticked.
    Get<QRadioButton>("OPT_全て")->click();
    EXPECT_TRUE(Get<QRadioButton>("OPT_全て")->isChecked());
    EXPECT_FALSE(Get<QRadioButton>("OPT_指定")->isChecked());
    EXPECT_FALSE(Check("CHK_注目Max")->isEnabled());
    EXPECT_FALSE(Get("TXT_注目Max")->isEnabled());
    EXPECT_FALSE(Get<QWidget>("UPD_注目Max")->isEnabled());
}

// Each case sets the text and the cursor, or selects everything, then types the keys one at a
// time. A refused key leaves the text as it was, so only the keys that pass reach the result.
TEST_F(CompoundSearchTest, KeyFilters) {
    Open();
    // From the table: 前日Min takes "-" only at the front of an empty or wholly selected box.
    // 乖離005DMin refuses a point that would leave no digit ("", "-" or a selected "5") or make a
    // second one, yet "5" with the cursor at 0 becomes ".5". The lengths include the sign:
    // "-1234567890" stops at "-123456789". TXT_Name takes every key.
    struct Case {
        const char* box;
        const char* before;
        bool selectAll;
        int cursor;
        const char* typed;
        const char* after;
    } cases[] = {
        {"TXT_前日Min", "", false, 0, "-5", "-5"},
        {"TXT_前日Min", "5", false, 0, "-", "5"},
        {"TXT_前日Min", "5", true, 0, "-", "-"},
        {"TXT_前日Min", "12", false, 2, "a+", "12"},
        {"TXT_乖離005DMin", "", false, 0, ".", ""},
        {"TXT_乖離005DMin", "-", false, 1, ".", "-"},
        {"TXT_乖離005DMin", "1.5", false, 3, ".", "1.5"},
        {"TXT_乖離005DMin", "5", true, 0, ".", "5"},
        {"TXT_乖離005DMin", "5", false, 0, ".", ".5"},
        {"TXT_乖離005DMin", "-1", false, 2, ".25", "-1.25"},
        {"TXT_乖離005DMin", "1234567", false, 7, "89", "12345678"},
        {"TXT_UpMin", "12", false, 2, "-.", "12"},
        {"TXT_UpMin", "12", false, 2, "34", "123"},
        {"TXT_UpMin", "123", true, 0, "4", "4"},
        {"TXT_注目Max", "", false, 0, "1005", "100"},
        {"TXT_Min", "", false, 0, "1234567890", "123456789"},
        {"TXT_出来高Max", "", false, 0, "123456789012", "12345678901"},
        {"TXT_前日Max", "", false, 0, "-1234567890", "-123456789"},
        {"TXT_Name", "", false, 0, "a-.x", "a-.x"},
    };
    for (const Case& c : cases) {
        QLineEdit* box = Usable(c.box);
        box->setText(QString::fromUtf8(c.before));
        box->setCursorPosition(c.cursor);
        if (c.selectAll) box->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(Text(box), c.after) << c.box << " '" << c.before << "' + '" << c.typed << "'";
    }
    // Backspace always passes.
    QLineEdit* full = Usable("TXT_UpMin");
    full->setText(QStringLiteral("123"));
    full->setCursorPosition(3);
    // The box is already at its length of 3, yet Backspace still removes a character.
    QTest::keyClick(full, Qt::Key_Backspace);
    EXPECT_EQ(Text(full), "12");
}

TEST_F(CompoundSearchTest, LeavingABoxChecksFormatsAndOrders) {
    Open();
    struct Case {
        const char* box;
        const char* text;
        const char* after;
        const char* other;
        const char* otherBefore;
        const char* otherAfter;
    } cases[] = {
        {"TXT_前日Min", "", "0", "TXT_前日Max", "0", "0"},
        {"TXT_乖離005DMax", "", "0.0", "TXT_乖離005DMin", "0.0", "0.0"},
        {"TXT_注目Min", "", "1", "TXT_注目Max", "1", "1"},
        {"TXT_注目Max", "0", "1", "TXT_注目Min", "1", "1"},
        {"TXT_UpMin", "5", "5", "TXT_UpMax", "3", "5"},
        {"TXT_UpMax", "3", "3", "TXT_UpMin", "5", "3"},
        {"TXT_DownMax", "1500", "999", "TXT_DownMin", "0", "0"},
        {"TXT_乖離005DMin", "5", "3.0", "TXT_乖離005DMax", "3.0", "3.0"},
        {"TXT_乖離025DMax", "1.256", "1.26", "TXT_乖離025DMin", "-2", "-2"},
        {"TXT_Min", "-0", "0", "TXT_Max", "100", "100"},
        {"TXT_前日Max", "1234567890", "999999999", "TXT_前日Min", "-5", "-5"},
    };
    // The partner is filled after the box itself, so each case starts from its own otherBefore
    // whatever the previous case left there.
    for (const Case& c : cases) {
        QLineEdit* box = Usable(c.box);
        QLineEdit* other = Get(c.other);
        box->setText(QString::fromUtf8(c.text));
        other->setText(QString::fromUtf8(c.otherBefore));
        Leave(box);
        EXPECT_EQ(Text(box), c.after) << c.box << " '" << c.text << "'";
        EXPECT_EQ(Text(other), c.otherAfter) << c.box << " '" << c.text << "'";
    }
    // No case in the table raises a message: each text is reshaped rather than refused.
    EXPECT_TRUE(sink.Shown().empty());

    // A lone "-" is refused: the box keeps it, selected, with the focus.
    QLineEdit* change = Usable("TXT_前日Min");
    change->setText(QStringLiteral("-"));
    Get("TXT_前日Max")->setText(QStringLiteral("7"));
    // The refusal is expected exactly once. The box keeps the focus with "-" selected, and its
    // partner stays at "7" because the ordering step never runs on a refused text.
    sink.Expect(MsgKind::Warn, kNotNumeric);
    Leave(change);
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(Text(change), "-");
    EXPECT_TRUE(change->hasFocus());
    EXPECT_EQ(change->selectedText(), QStringLiteral("-"));
    EXPECT_EQ(Text(Get("TXT_前日Max")), "7");
}

// Each case sets a text and clicks one arrow. UpMin at 999 going up stays 999, UpMax at 0 going
// down stays 0, and 注目 stops at 1 and at 100. An empty box counts as the low end: DownMin "" up
// gives "1". A text past the top counts as the top: "1200" down gives "998".
TEST_F(CompoundSearchTest, ArrowsStepWithinTheirRanges) {
    Open();
    struct Case {
        const char* spinner;
        const char* box;
        const char* before;
        bool up;
        const char* after;
    } cases[] = {
        {"UPD_UpMin", "TXT_UpMin", "999", true, "999"},
        {"UPD_UpMin", "TXT_UpMin", "998", true, "999"},
        {"UPD_UpMax", "TXT_UpMax", "0", false, "0"},
        {"UPD_DownMin", "TXT_DownMin", "", true, "1"},
        {"UPD_DownMax", "TXT_DownMax", "5", false, "4"},
        {"UPD_UpMin", "TXT_UpMin", "1200", false, "998"},
        {"UPD_注目Min", "TXT_注目Min", "100", true, "100"},
        {"UPD_注目Max", "TXT_注目Max", "1", false, "1"},
        {"UPD_注目Max", "TXT_注目Max", "99", true, "100"},
        {"UPD_注目Min", "TXT_注目Min", "", false, "1"},
    };
    // Usable and setEnabled make the box and spinner live without ticking their condition, so
    // every case runs from the same tab.
    for (const Case& c : cases) {
        QLineEdit* box = Usable(c.box);
        auto* spinner = Get<UpDownSpinner>(c.spinner);
        spinner->setEnabled(true);
        box->setText(QString::fromUtf8(c.before));
        (c.up ? spinner->UpButton() : spinner->DownButton())->click();
        EXPECT_EQ(Text(box), c.after)
            << c.spinner << (c.up ? " up from " : " down from ") << c.before;
    }
}

// The end date comes from the FixedToday of 2024-06-15 that SetUp sets. Typing a start later than
// the end moves the end to match at once, and the same holds the other way round.
TEST_F(CompoundSearchTest, TheDatesStayInOrder) {
    Open();
    auto* start = Get<QDateEdit>("DPC_開始");
    auto* end = Get<QDateEdit>("DPC_終了");
    EXPECT_EQ(end->date(), QDate(2024, 6, 15));
    EXPECT_EQ(end->displayFormat(), QStringLiteral("yy/MM/dd"));
    EXPECT_EQ(start->minimumDate(), QDate(1998, 1, 1));
    EXPECT_EQ(start->maximumDate(), QDate(2100, 12, 31));
    // Typed: at once.
    start->setDate(QDate(2024, 8, 1));
    EXPECT_EQ(end->date(), QDate(2024, 8, 1));
    end->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(start->date(), QDate(2024, 3, 1));
    // Chosen in the calendar: when it closes.
    const struct {
        QDateEdit* chosen;
        QDateEdit* other;
        QDate date;
        QDate otherBefore;
    } cases[] = {{start, end, QDate(2024, 9, 1), QDate(2024, 3, 1)},
                 {end, start, QDate(2024, 2, 1), QDate(2024, 9, 1)}};
    // While the calendar popup is shown, setDate leaves the other picker alone, and the order is
    // applied when the popup hides. For example, start set to 2024-09-01 keeps end at 2024-03-01
    // until the hide, then end becomes 2024-09-01.
    for (const auto& c : cases) {
        QWidget* calendar = c.chosen->calendarWidget()->window();
        calendar->show();
        c.chosen->setDate(c.date);
        EXPECT_EQ(c.other->date(), c.otherBefore) << c.chosen->objectName().toStdString();
        calendar->hide();
        EXPECT_EQ(c.other->date(), c.date) << c.chosen->objectName().toStdString();
    }
}

// 適用 writes Settei.ini and keeps the window open, and SearchApplied becomes -1. A ticked check is
// stored as 1 and the selected 全て option as -1. A text field is stored as a two-byte length
// followed by its bytes, so "12" becomes 02 00 '1' '2'.
TEST_F(CompoundSearchTest, ApplyWritesTheConditionsAtTheirOffsets) {
    Open();
    window->Tabs()->setCurrentIndex(1);
    QTest::mouseClick(Check("CHK_UpMin"), Qt::LeftButton);
    QTest::keyClicks(Get("TXT_UpMin"), QStringLiteral("12"));
    Check("CHK_Save")->setChecked(true);
    Get<QPushButton>("CMD_適用")->click();
    EXPECT_EQ(Search().SearchApplied, -1);
    EXPECT_TRUE(window->isVisible());
    std::string image;
    ASSERT_TRUE(ReadWholeFile(folder.File(kSetteiFileName), image));
    const SetteiRecord& record = Settei().Record;
    // integerAt reads two bytes at the field's offset in the image into an int16_t in the host's
    // byte order.
    const auto integerAt = [&](const char* name) {
        int16_t value = 0;
        std::memcpy(&value, image.data() + SetteiImageOffset(record, name), 2);
        return value;
    };
    EXPECT_EQ(integerAt("SearchSettei.CHK_UpMin"), 1);
    EXPECT_EQ(integerAt("SearchSettei.CHK_Save"), 1);
    EXPECT_EQ(integerAt("SearchSettei.OPT_全て"), -1);
    EXPECT_EQ(integerAt("SearchSettei.CHK_UpMax"), 0);
    const int64_t text = SetteiImageOffset(record, "SearchSettei.TXT_UpMin");
    EXPECT_EQ(image.substr(text, 4), std::string("\x02\x00"
                                                 "12",
                                                 4));
    EXPECT_EQ(record.SearchSettei.UpMin.Text, "12");
}

// Clicking a button leaves the box first: its refusal is shown once and nothing is saved.
TEST_F(CompoundSearchTest, AButtonClickedFromARefusedBoxSavesNothing) {
    // The tick puts the focus in TXT_Min, so the mouse click on 適用 first takes the focus away. The
    // leave check refuses "-" once and the apply never runs: SearchApplied stays 0 and the stored
    // 株価Min check stays 0 although the box is ticked.
    Open();
    window->Tabs()->setCurrentIndex(3);
    QTest::mouseClick(Check("CHK_下限"), Qt::LeftButton);
    QLineEdit* box = Get("TXT_Min");
    ASSERT_TRUE(box->hasFocus());
    box->setText(QStringLiteral("-"));
    sink.Expect(MsgKind::Warn, kNotNumeric);
    // The same click, once the text is mended to "150", applies and stores both the text and the
    // tick.
    QTest::mouseClick(Get<QPushButton>("CMD_適用"), Qt::LeftButton);
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(Search().SearchApplied, 0);
    EXPECT_EQ(Settei().Record.SearchSettei.株価Min.Check, 0);
    EXPECT_TRUE(box->hasFocus());
    // Mended, the next click applies.
    box->setText(QStringLiteral("150"));
    QTest::mouseClick(Get<QPushButton>("CMD_適用"), Qt::LeftButton);
    EXPECT_EQ(Search().SearchApplied, -1);
    EXPECT_EQ(Settei().Record.SearchSettei.株価Min.Text, "150");
    EXPECT_EQ(Settei().Record.SearchSettei.株価Min.Check, 1);
}

// A saved date that is no date: every setting goes back to its default, with both messages.
TEST_F(CompoundSearchTest, ASavedDateThatIsNoDateResetsEverySetting) {
    // February 30 is not a date, so loading resets the whole record: the scope check and CHK_MAxG
    // go back to 0, shown as a warning and then an info message, while the sign-in's user id is
    // kept.
    Settei().Record.SearchSettei.開始.Text = "2024/02/30";
    Settei().Record.UserSettei.Scope.CHK_東プ = 1;
    Settei().Record.SearchSettei.CHK_MAxG = 1;
    Signin().LogonInfo = {"tester", "secret01"};
    sink.Expect(MsgKind::Warn, "設定する必要があります")
        .Expect(MsgKind::Info, "初期設定を読み込みました。");
    Open();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(Settei().Record.UserSettei.Scope.CHK_東プ, 0);
    EXPECT_FALSE(Check("CHK_MAxG")->isChecked());
    EXPECT_NE(Settei().Record.SearchSettei.開始.Text, "2024/02/30");
    EXPECT_EQ(Signin().LogonInfo.UserId, "tester");
}

// Each case spoils one stored value and then opens a new window. The reset it expects clears
// CBO_業種 and CHK_MAxD together, so every case also checks that the spoil from the case before it
// was undone.
TEST_F(CompoundSearchTest, StoredValuesTheControlsWouldRefuseReset) {
    struct Case {
        const char* name;
        void (*spoil)(SearchSettei&);
    } cases[] = {
        {"a list position past its list", [](SearchSettei& s) { s.CBO_業種 = 36; }},
        {"a check value of 3", [](SearchSettei& s) { s.CHK_MAxD = 3; }},
        {"a date before the picker's range", [](SearchSettei& s) { s.終了.Text = "1997/12/31"; }},
    };
    for (const Case& c : cases) {
        c.spoil(Settei().Record.SearchSettei);
        sink.Expect(MsgKind::Warn, "設定する必要があります").Expect(MsgKind::Info);
        Open();
        EXPECT_TRUE(sink.AllShown()) << c.name;
        EXPECT_EQ(Settei().Record.SearchSettei.CBO_業種, 0) << c.name;
        EXPECT_EQ(Settei().Record.SearchSettei.CHK_MAxD, 0) << c.name;
    }
    // Greyed boxes, a stored 0/0 option pair and a text past the typing limit load as they are.
    SearchSettei& s = Settei().Record.SearchSettei;
    // A CHK_Save of 2 shows as partly checked, and OPT_Asc 0 with OPT_Desc 0 leaves both radios
    // off. "12345" is past UpMin's length of 3 yet still loads. 適用 writes all three back
    // unchanged.
    s.CHK_Save = 2;
    s.OPT_Asc = 0;
    s.UpMin.Text = "12345";
    Open();
    EXPECT_TRUE(sink.AllShown());
    EXPECT_EQ(Check("CHK_Save")->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(Get<QRadioButton>("OPT_Asc")->isChecked());
    EXPECT_FALSE(Get<QRadioButton>("OPT_Desc")->isChecked());
    EXPECT_EQ(Text(Get("TXT_UpMin")), "12345");
    Get<QPushButton>("CMD_適用")->click();
    EXPECT_EQ(s.CHK_Save, 2);
    EXPECT_EQ(s.OPT_Asc, 0);
    EXPECT_EQ(s.OPT_Desc, 0);
}

// Positions in pixels of the twips the window is designed in (15 a pixel).
TEST_F(CompoundSearchTest, TheControlsStandWhereTheWindowPlacesThem) {
    // Besides the fixed geometry, every direct child must lie inside the window, and every visible
    // control on each page must lie inside that page.
    Open();
    EXPECT_EQ(window->size(), QSize(449, 414));
    EXPECT_EQ(window->Tabs()->geometry(), QRect(8, 8, 433, 329));
    EXPECT_EQ(Get<QCheckBox>("CHK_Save")->pos(), QPoint(24, 352));
    EXPECT_EQ(Get<QPushButton>("CMD_OK")->geometry(), QRect(176, 384, 80, 21));
    EXPECT_EQ(Get<QPushButton>("CMD_cancel")->geometry(), QRect(264, 384, 80, 21));
    EXPECT_EQ(Get<QPushButton>("CMD_適用")->geometry(), QRect(352, 384, 80, 21));
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(window->rect().contains(control->geometry())) << Name(control);
    // Each tab's contents fit the tab: nothing reaches past the page's edges.
    for (int tab = 0; tab < window->Tabs()->count(); ++tab) {
        window->Tabs()->setCurrentIndex(tab);
        QWidget* page = window->Tabs()->currentWidget();
        // Processing events lets the page just switched to lay itself out before its size and
        // layout minimum are read.
        QApplication::processEvents();
        const QSize needed = page->layout()->minimumSize();
        EXPECT_LE(needed.width(), page->width()) << tab;
        EXPECT_LE(needed.height(), page->height()) << tab;
        for (QWidget* control : page->findChildren<QWidget*>()) {
            // Controls hidden on the page are skipped, since only the visible ones are placed
            // within it.
            if (!control->isVisibleTo(page)) continue;
            const QRect onPage(control->mapTo(page, QPoint(0, 0)), control->size());
            EXPECT_TRUE(page->rect().contains(onPage)) << Name(control) << " on tab " << tab;
        }
    }
    // Each up-down stands beside its box, as tall as the box.
    const char* const spinners[][2] = {
        {"UPD_注目Min", "TXT_注目Min"}, {"UPD_注目Max", "TXT_注目Max"},
        {"UPD_UpMin", "TXT_UpMin"},     {"UPD_UpMax", "TXT_UpMax"},
        {"UPD_DownMin", "TXT_DownMin"}, {"UPD_DownMax", "TXT_DownMax"}};
    // Each spinner must share its box's height and top edge.
    for (const auto& pair : spinners) {
        auto* spinner = Get<UpDownSpinner>(pair[0]);
        auto* box = Get(pair[1]);
        EXPECT_EQ(spinner->height(), box->height()) << pair[0];
        EXPECT_EQ(spinner->y(), box->y()) << pair[0];
    }
}

// Each tab is saved as compound_search_tabN.png in the binary folder, with N counting from 1.
TEST_F(CompoundSearchTest, EachTabAsAPicture) {
    Open();
    for (int tab = 0; tab < window->Tabs()->count(); ++tab) {
        window->Tabs()->setCurrentIndex(tab);
        // The short wait lets the page just switched to paint before grab takes the picture.
        QTest::qWait(20);
        const QString file =
            (QBinaryDir() + QStringLiteral("/compound_search_tab%1.png")).arg(tab + 1);
        EXPECT_TRUE(window->grab().save(file)) << tab;
    }
}

// SetUp gives 1301 and 1303 the turn '買' with rate 12, 1305 '買' with rate 2, and 1302 '売' with
// rate 20. With combo index 1 and UpMin 5, only 1301 and 1303 are expected, and both rows end up
// selected (Row 1 to RowSel 2).
TEST_F(CompoundSearchListTest, OkListsTheMatchingIssuesAllSelectedAndKeepsTheConditions) {
    Answer([](FRM_複合検索& w) {
        w.Tabs()->setCurrentIndex(1);
        Get<QCheckBox>(w, "CHK_転換")->click();
        Get<QComboBox>(w, "CBO_転換")->setCurrentIndex(1);
        Get<QCheckBox>(w, "CHK_UpMin")->click();
        QTest::keyClicks(Get(w, "TXT_UpMin"), QStringLiteral("5"));
        Get<QPushButton>(w, "CMD_OK")->click();
    });
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1301", "1303"}));
    EXPECT_EQ(Grid().Row(), 1);
    EXPECT_EQ(Grid().RowSel(), 2);
    EXPECT_EQ(Search().SearchApplied, -1);

    // shown proves the second window opened at all, so the checks inside the answer cannot pass by
    // never running.
    bool shown = false;
    Answer([&shown](FRM_複合検索& w) {
        shown = true;
        EXPECT_TRUE(Get<QCheckBox>(w, "CHK_転換")->isChecked());
        EXPECT_EQ(Get<QComboBox>(w, "CBO_転換")->currentIndex(), 1);
        EXPECT_TRUE(Get(w, "TXT_UpMin")->isEnabled());
        EXPECT_EQ(Get(w, "TXT_UpMin")->text(), QStringLiteral("5"));
        Get<QPushButton>(w, "CMD_cancel")->click();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(IssueSelection().SelectedCount(), 0);
}

// No rate set in SetUp reaches 999, so only the grid's first row stays, counted by Rows() as 1;
// Codes reads from row 1 on.
TEST_F(CompoundSearchListTest, NoMatchEmptiesTheList) {
    Answer([](FRM_複合検索& w) {
        Get<QCheckBox>(w, "CHK_UpMin")->click();
        Get(w, "TXT_UpMin")->setText(QStringLiteral("999"));
        Get<QPushButton>(w, "CMD_OK")->click();
    });
    EXPECT_EQ(Grid().Rows(), 1);
}

// Rows 1 to 3 are selected and collected first. 適用 followed by ｷｬﾝｾﾙ keeps the list and stores
// CHK_MAxG, yet afterwards IssueSelection counts no selected row.
TEST_F(CompoundSearchListTest, ApplyAndCancelLeaveTheListAsItWas) {
    const std::vector<std::string> before = Codes();
    Grid().SetRow(1);
    Grid().SetRowSel(3);
    ASSERT_TRUE(CollectSelectedRows(Grid()));
    Answer([](FRM_複合検索& w) {
        Get<QCheckBox>(w, "CHK_MAxG")->click();
        Get<QPushButton>(w, "CMD_適用")->click();
        EXPECT_TRUE(w.isVisible());
        Get<QPushButton>(w, "CMD_cancel")->click();
    });
    EXPECT_EQ(Codes(), before);
    EXPECT_EQ(Search().SearchApplied, -1);
    EXPECT_EQ(Settei().Record.SearchSettei.CHK_MAxG, 1);
    EXPECT_EQ(IssueSelection().SelectedCount(), 0);

    // ｷｬﾝｾﾙ alone saves nothing.
    Answer([](FRM_複合検索& w) {
        // The tick made before ｷｬﾝｾﾙ is expected to be dropped: CHK_MAxD stays 0 in the record.
        Get<QCheckBox>(w, "CHK_MAxD")->click();
        Get<QPushButton>(w, "CMD_cancel")->click();
    });
    EXPECT_EQ(Settei().Record.SearchSettei.CHK_MAxD, 0);
    EXPECT_EQ(Codes(), before);
}

// Enter presses OK without the box losing the focus: its check runs first all the same.
TEST_F(CompoundSearchListTest, EnterOnOkChecksTheBoxInUse) {
    // The list captured here must be unchanged at the end, proving the refused Enter never
    // searched.
    const std::vector<std::string> before = Codes();
    bool stayed = false;
    sink.Expect(MsgKind::Warn, kNotNumeric);
    Answer([&stayed](FRM_複合検索& w) {
        w.Tabs()->setCurrentIndex(3);
        Get<QCheckBox>(w, "CHK_下限")->click();
        QLineEdit* box = Get(w, "TXT_Min");
        // The focus arrives with the window's activation, which a loaded machine delays.
        QElapsedTimer waited;
        // The loop polls every 20 ms for up to 3000 ms; if the focus never arrives, the typing is
        // skipped and only the assertion fails.
        waited.start();
        while (!box->hasFocus() && waited.elapsed() < 3000) QTest::qWait(20);
        EXPECT_TRUE(box->hasFocus());
        if (box->hasFocus()) {
            box->setText(QStringLiteral("-"));
            QTest::keyClick(box, Qt::Key_Return);
            // stayed records whether the window was still open after Enter, that is, whether OK
            // was held back by the refusal.
            stayed = w.isVisible();
        }
        EXPECT_EQ(Settei().Record.SearchSettei.株価Min.Check, 0);
        // Closed on every way out, so a failure never leaves the test waiting on the dialog.
        w.reject();
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(sink.AllShown());
    // A SearchApplied of 0 together with the unchanged list shows that neither the apply nor the
    // search ran.
    EXPECT_EQ(Search().SearchApplied, 0);
    EXPECT_EQ(Codes(), before);
}

}  // namespace
