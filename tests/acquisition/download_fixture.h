#pragma once
// The download tests' common ground: the fake data server of tests/acquisition
// (fake_data_server.py) run as its own process, the credentials and texts of a run, and a
// fixture whose program folder, market and saved sign-in point a run at that server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/auto_download.h"
#include "acquisition/mail_data_window.h"
#include "acquisition/state.h"
#include "foundation/startup.h"
#include "foundation/state.h"
#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "support/checkout_paths.h"
#include "support/market_fixture.h"
#include "support/modal.h"
#include "support/scripted_sink.h"
#include "views/main_frame.h"

inline constexpr const char* kUid = "ABCDEFGHIJ01";
inline constexpr const char* kPassword = "pass1234";
inline constexpr const char* kQuery = "?uid=ABCDEFGHIJ01_pass1234";
inline constexpr const char* kConnectFailed = "ｻｰﾊﾞｰとの接続に失敗しました。";
inline constexpr const char* kAuthFailed = "認証に失敗しました。";
inline constexpr const char* kDownloadFailed = "ﾃﾞｰﾀのﾀﾞｳﾝﾛｰﾄﾞに失敗しました。";
inline constexpr const char* kInterrupted = "処理が中断されました。";
inline constexpr const char* kFinished = "処理が終了しました。";
// The sign-in window comes after a request or its timeout: a loaded machine needs time.
inline constexpr int kModalWaitMs = 30000;

// The request line of a file, as the server logs it.
inline std::string Get(const std::string& file) {
    return std::string("GET /") + file + kQuery + " HTTP/1.1";
}

// The fake data server, on a free port for the life of the object.
class FakeDataServer {
  public:
    explicit FakeDataServer(const std::string& folder) : folder_(folder) {
        QDir().mkpath(QString::fromStdString(folder_ + "/files"));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start("python3", {QSourceDir() + "/tests/acquisition/fake_data_server.py",
                                   QString::fromStdString(folder_)});
        if (!process_.waitForStarted(20000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(20000)) {
        }
        port_ = process_.readLine().trimmed().toInt();
    }
    ~FakeDataServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    int Port() const { return port_; }
    qint64 ProcessId() const { return process_.processId(); }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void Serve(const std::string& name, const std::string& bytes) {
        std::ofstream(folder_ + "/files/" + name, std::ios::binary) << bytes;
    }
    // faults.json's members, as JSON text: "\"name\": {...}, ...".
    void Faults(const std::string& members) {
        std::ofstream(folder_ + "/faults.json") << "{" << members << "}";
    }
    // The request lines, as "GET /path HTTP/1.1".
    std::vector<std::string> Requests() const { return LogLines("requests.log"); }
    void ForgetRequests() {
        std::remove((folder_ + "/requests.log").c_str());
        std::remove((folder_ + "/encodings.log").c_str());
    }
    // The Accept-Encoding header of each request, "-" where it had none.
    std::vector<std::string> AcceptedEncodings() const { return LogLines("encodings.log"); }

  private:
    std::vector<std::string> LogLines(const std::string& name) const {
        std::vector<std::string> lines;
        std::ifstream log(folder_ + "/" + name);
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        return lines;
    }

    std::string folder_;
    QProcess process_;
    int port_ = 0;
};

// Counts the sign-in windows a run opens, cancelling each so that the run ends.
class SignInWatch {
  public:
    SignInWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "FRM_Logon") return;
            ++opened_;
            modal->findChild<QPushButton*>("CMD_cancel")->click();
        });
        timer_.start(20);
    }
    int Opened() const { return opened_; }

  private:
    QTimer timer_;
    int opened_ = 0;
};

// A market whose program folder names the fake server, with the download's sign-in saved.
class DownloadRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(market.Ready()) << market.Error();
        ASSERT_GT(server.Port(), 0);
        MakeMailDataFolder();
        std::string error;
        ASSERT_TRUE(
            WriteFileAtomically(AppPath() + kDataServerFileName, server.Address() + "\n", error));
        Settei().Record.UserSettei.CHK_DGAuto = 1;
        Signin().LogonInfo = {kUid, kPassword};
        Download().TransferTimeoutMs = 1500;
    }
    void TearDown() override {
        Download() = DownloadState{};
        DestroyMainFrame();
    }
    // Answers the next sign-in window with the pair, or with its cancel.
    void AnswerSignIn(const std::string& uid, const std::string& password, bool ok = true) {
        AnswerNextModalNamed(
            "FRM_Logon",
            [uid, password, ok](QWidget* window) {
                window->findChild<QLineEdit*>("TXT_UID")->setText(QString::fromStdString(uid));
                window->findChild<QLineEdit*>("TXT_UPW")->setText(QString::fromStdString(password));
                window->findChild<QPushButton*>(ok ? "CMD_OK" : "CMD_cancel")->click();
            },
            kModalWaitMs);
    }
    void Run() {
        AcquireData(true);
        EXPECT_TRUE(sink.AllShown());
        EXPECT_TRUE(MainFrame().isEnabled());
    }

    MarketFixture market;
    ScriptedSink sink;
    FakeDataServer server{AppPath() + "server"};
};
