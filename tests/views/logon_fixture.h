#pragma once
// The sign-in window's tests: the settings record at its defaults, as at start-up, in a
// temporary program folder, with a download pair and a saved pair that differ.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "foundation/settings.h"
#include "foundation/signin.h"
#include "support/temp_folder.h"

class LogonWindow : public testing::Test {
  protected:
    void SetUp() override {
        // As at start-up: the settings record holds its defaults before the window opens.
        LogonPair none;
        LoadSettei(none);
        Signin().DownloadLogon = {"ABC123", "pw0001"};
        Signin().LogonInfo = {"saved", "savedpw"};
    }

    TempAppFolder folder_;

    static void Type(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};
