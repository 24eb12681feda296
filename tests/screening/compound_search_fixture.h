#pragma once
// The compound search window's tests share two fixtures: the window on the default settings,
// shown and active, and the window opened from the issue list of the synthetic market.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/database.h"
#include "foundation/issue_list.h"
#include "foundation/selection.h"
#include "foundation/settings.h"
#include "foundation/settings_fields.h"
#include "foundation/state.h"
#include "platform/atomic_file.h"
#include "platform/flex_grid.h"
#include "screening/commands.h"
#include "screening/compound_search_window.h"
#include "screening/state.h"
#include "support/fresh_state.h"
#include "support/market_fixture.h"
#include "support/modal.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"
#include "ui/input_boxes.h"
#include "views/list_services.h"
#include "views/main_frame.h"
#include "views/selection_window.h"

inline constexpr const char* kNotNumeric = "数値を入力してください。";

inline std::string Name(const QWidget* control) {
    return control->objectName().toStdString();
}

inline std::string Text(const QLineEdit* box) {
    return box->text().toStdString();
}

// The window on the default settings, shown and active so that focus moves for real.
class CompoundSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAllState();
        Settei().FixedToday =
            std::chrono::year{2024} / std::chrono::month{6} / std::chrono::day{15};
        LogonPair logon;
        LoadSettei(logon);
    }
    void TearDown() override {
        window.reset();
        ResetAllState();
    }
    void Open() {
        window = std::make_unique<FRM_複合検索>();
        window->Load();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Shown, not waited on to become active: a virtual display without a window manager does
    // not make it active, and the pastes need no focus from the window system.
    void ShowForPastes() {
        window = std::make_unique<FRM_複合検索>();
        window->Load();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    template <typename Control = QLineEdit>
    Control* Get(const char* name) const {
        auto* control = window->findChild<Control*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QCheckBox* Check(const char* name) const { return Get<QCheckBox>(name); }
    // The box usable, as ticking its condition makes it.
    QLineEdit* Usable(const char* name) const {
        QLineEdit* box = Get(name);
        box->setEnabled(true);
        return box;
    }
    // The user leaves the box for the 適用 button.
    void Leave(QLineEdit* box) const {
        box->setFocus(Qt::OtherFocusReason);
        Get<QPushButton>("CMD_適用")->setFocus(Qt::TabFocusReason);
    }

    TempAppFolder folder;
    ScriptedSink sink;
    std::unique_ptr<FRM_複合検索> window;
};

// The window over the issue list of the synthetic market.
class CompoundSearchListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        market_ = std::make_unique<MarketFixture>(TestEngine::Sqlite, Size());
        KABUTO_REQUIRE_MARKET(*market_);
        Settei().FixedToday =
            std::chrono::year{2024} / std::chrono::month{6} / std::chrono::day{15};
        LogonPair defaults;
        LoadSettei(defaults);
        ASSERT_TRUE(GetSijou());
        InstallScreeningCommands();
        // The turn and rate columns the generator leaves empty.
        Daily(
            "UPDATE TBL銘柄属性 SET 転換状況 = '買', 上昇率 = 12 WHERE 証券コード IN "
            "('1301','1303')");
        Daily("UPDATE TBL銘柄属性 SET 転換状況 = '買', 上昇率 = 2 WHERE 証券コード = '1305'");
        Daily("UPDATE TBL銘柄属性 SET 転換状況 = '売', 上昇率 = 20 WHERE 証券コード = '1302'");
        ShowSelectionList();
        ASSERT_TRUE(ShowIssueList(Grid(), kListAll));
    }
    void TearDown() override {
        DestroyMainFrame();
        market_.reset();
    }
    // The market the list shows: the small one, or the demo's for a test over the demo.
    virtual MarketSpec Size() const { return MarketFixture::SmallMarket(); }
    void Daily(std::string statement) {
        RecordsetPtr rs;
        EXPECT_TRUE(ExecuteSql(Database().DailyConnection, statement, rs)) << statement;
    }
    FlexGrid& Grid() const { return SelectionWindow().Grid(); }
    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (int row = 1; row < Grid().Rows(); ++row) codes.push_back(Grid().TextMatrix(row, 2));
        return codes;
    }
    // Opens the window from the list's menu and answers it.
    void Answer(std::function<void(FRM_複合検索&)> answer) {
        AnswerNextModalNamed(QString::fromUtf8("FRM_複合検索"), [answer](QWidget* modal) {
            auto* window = dynamic_cast<FRM_複合検索*>(modal);
            ASSERT_NE(window, nullptr);
            answer(*window);
        });
        SelectionWindow().MenuItem("MNU_複数条件")->trigger();
    }
    template <typename Control = QLineEdit>
    static Control* Get(const QWidget& window, const char* name) {
        return window.findChild<Control*>(QString::fromUtf8(name));
    }

    std::unique_ptr<MarketFixture> market_;
    ScriptedSink sink;
};
