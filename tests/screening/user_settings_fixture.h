/*
 * Opens the user settings dialog for tests against a temporary program folder. Members are built
 * before SetUp runs, so SetUp pins today's date and loads the settings with that folder already in
 * place. Open then creates, loads, shows and activates the window, and Get finds a control by its
 * object name. Get dereferences window, so a test calls Open, or builds window itself, before Get.
 * The sink collects the messages the dialog shows while the test runs.
 */
#pragma once
// The user settings dialog opened offscreen in a temporary program folder, its controls
// found by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>
#include <QTest>
#include <chrono>
#include <memory>

#include "foundation/settings.h"
#include "foundation/state.h"
#include "platform/twips.h"
#include "screening/user_settings_window.h"
#include "support/scripted_sink.h"
#include "support/temp_folder.h"

class UserSettingsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Settei().FixedToday =
            std::chrono::year{2024} / std::chrono::month{6} / std::chrono::day{15};
        LogonPair logon;
        LoadSettei(logon);
    }
    void TearDown() override { window.reset(); }
    void Open() {
        window = std::make_unique<FRM_ユーザ設定>();
        window->Load();
        window->show();
        QApplication::setActiveWindow(window.get());
        // An ASSERT in a void helper only leaves Open itself, so a test that calls Open goes on
        // running after this check fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    template <typename Control = QWidget>
    Control* Get(const char* name) const {
        auto* control = window->findChild<Control*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    TempAppFolder folder;
    ScriptedSink sink;
    std::unique_ptr<FRM_ユーザ設定> window;
};

// A rectangle given in twips, in pixels.
inline QRect Twips(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}
