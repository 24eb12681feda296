// ctest-labels: compoundsearch edges
// The compound search's twelve market boxes over the demo's market: each box, ticked alone in
// the window, lists issues of the market it names and of no other, and the list shows that
// market by the box's own contraction. The demo once named its markets otherwise, and a tick on
// 東証１部 listed the issues of a market no box named.
#include "compound_search_fixture.h"

namespace {

class DemoMarketBoxes : public CompoundSearchListTest {
  protected:
    MarketSpec Size() const override { return kDemoMarket; }
};

struct MarketBox {
    const char* name;
    const char* shortName;  // as the list's 市場 column shows the market
};

constexpr MarketBox kBoxes[] = {
    {"CHK_東プ", "東プ"}, {"CHK_東ス", "東ス"}, {"CHK_東グ", "東グ"}, {"CHK_東", "東証"},
    {"CHK_名証", "名証"}, {"CHK_指標", "指標"}, {"CHK_東1", "東１"},  {"CHK_東2", "東２"},
    {"CHK_店頭", "ｼﾞｬｽ"}, {"CHK_マザ", "ﾏｻﾞ"},  {"CHK_大証", "大証"}, {"CHK_ヘラ", "ﾍﾗ"},
};

constexpr int kMarketColumn = 5;

TEST_F(DemoMarketBoxes, EachBoxListsOnlyTheIssuesOfTheMarketItNames) {
    for (const MarketBox& box : kBoxes) {
        SCOPED_TRACE(box.name);
        std::string caption;
        Answer([&box, &caption](FRM_複合検索& window) {
            Get<QRadioButton>(window, "OPT_指定")->click();
            for (const MarketBox& other : kBoxes)
                Get<QCheckBox>(window, other.name)->setChecked(false);
            QCheckBox* check = Get<QCheckBox>(window, box.name);
            caption = check->text().toStdString();
            check->click();
            Get<QPushButton>(window, "CMD_OK")->click();
        });
        ASSERT_GT(Grid().Rows(), 1) << "the demo has issues on every market";
        const RecordsetPtr listed = IssueList().IssueListRecordset;
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->RecordCount(), Grid().Rows() - 1);
        for (int row = 0; row < listed->RecordCount(); ++row)
            EXPECT_EQ(FieldText(listed->Row(row).at(kField市場名)), caption)
                << FieldText(listed->Row(row).at(kField銘柄ID));
        for (int row = 1; row < Grid().Rows(); ++row)
            EXPECT_EQ(Grid().TextMatrix(row, kMarketColumn), box.shortName)
                << Grid().TextMatrix(row, 2);
    }
    EXPECT_TRUE(sink.Shown().empty());
}

}  // namespace
