// ctest-labels: looks
// What a user sees while the program starts: the splash's animation moves on its own timer
// while the start-up reads a market, in the program's one thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QScreen>
#include <csignal>
#include <vector>

#include "app/main_sequence.h"
#include "foundation/startup.h"
#include "platform/atomic_file.h"
#include "support/avi_fixture.h"
#include "support/fresh_state.h"
#include "support/market_fixture.h"
#include "support/saved_sign_in.h"
#include "support/scripted_sink.h"
#include "views/main_frame.h"
#include "views/splash_window.h"

namespace {

// The pictures of the splash's animation control as the screen shows them, each kept when
// it differs from the one before: read from the screen just before the splash is drawn
// again, and as it closes.
class ShownFrames : public QObject {
  public:
    ShownFrames() { qApp->installEventFilter(this); }
    ~ShownFrames() override { qApp->removeEventFilter(this); }
    // The first reading is taken before anything was drawn and does not count.
    int Changes() const { return images_.size() < 2 ? 0 : static_cast<int>(images_.size()) - 2; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool drawingOrClosing =
            event->type() == QEvent::UpdateRequest || event->type() == QEvent::Close;
        if (!widget || !drawingOrClosing || widget->objectName() != QString::fromUtf8("FRM_見出し"))
            return false;
        if (auto* control = widget->findChild<QWidget*>("Animation1")) Read(control);
        return false;
    }

  private:
    void Read(QWidget* control) {
        QWidget* window = control->window();
        const QPoint at = control->mapTo(window, QPoint(0, 0));
        const QImage image =
            window->screen()
                ->grabWindow(window->winId(), at.x(), at.y(), control->width(), control->height())
                .toImage();
        if (images_.empty() || images_.back() != image) images_.push_back(image);
    }

    std::vector<QImage> images_;
};

// Asks the program to end, as the system does, the first time the splash is drawn again
// after the main frame has been shown.
class RequestEndOnceTheFrameIsShown : public QObject {
  public:
    RequestEndOnceTheFrameIsShown() { qApp->installEventFilter(this); }
    ~RequestEndOnceTheFrameIsShown() override { qApp->removeEventFilter(this); }
    bool Made() const { return made_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (made_ || event->type() != QEvent::UpdateRequest ||
            watched->objectName() != QString::fromUtf8("FRM_見出し") || !MainFrameExists() ||
            !MainFrame().isVisible())
            return false;
        made_ = true;
        std::raise(SIGTERM);
        return false;
    }

  private:
    bool made_ = false;
};

// Four frames of one colour each, a millisecond apart: every turn the start-up gives the
// control's timer shows as a new picture.
std::string FourColourClip() {
    AviClipLayout clip;
    clip.width = 16;
    clip.height = 16;
    clip.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (char colour = 0; colour < 4; ++colour) clip.frames.push_back(std::string(256, colour));
    clip.rate = 1000;
    return MakeAvi(clip);
}

// A market large enough that its start-up takes a while, with a saved sign-in and the
// start-up clip in its program folder.
class SplashAnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(market.Ready()) << market.Error();
        ResetAllState();
        SaveSignIn(MarketFixture::kUserId, MarketFixture::kPassword);
        std::string error;
        ASSERT_TRUE(
            WriteFileAtomically(market.Path() + kSplashClipFileName, FourColourClip(), error));
        SetProgramEnd([this] { ++programEnds; });
    }
    void TearDown() override {
        DestroyMainFrame();
        SetProgramEnd(nullptr);
        ReleaseInstanceLock();
    }

    MarketFixture market{TestEngine::Sqlite, MarketSpec{300, 300}, false};
    ScriptedSink sink;
    int programEnds = 0;
};

TEST_F(SplashAnimationTest, MovesWhileTheStartUpReadsTheMarket) {
    ShownFrames shown;
    ASSERT_TRUE(Main());
    std::printf("the animation's picture changed %d times during the start-up\n", shown.Changes());
    EXPECT_GE(shown.Changes(), 2);
    MainFrame().close();
}

// The system's request to end, made while the start-up lets the splash run with the main
// frame already shown, waits for the start-up to finish and then closes the frame.
TEST_F(SplashAnimationTest, AnEndRequestedWhileTheSplashRunsWaitsForTheStartUp) {
    RequestEndOnceTheFrameIsShown request;
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(request.Made());
    // Once, after the start-up: a frame closed half-way would leave the later steps
    // without catalogs, and their failures would show.
    EXPECT_EQ(programEnds, 1);
}

}  // namespace
