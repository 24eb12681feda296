// ctest-labels: dialogs looks
// The user settings dialog as the user sees it: the data icon over its caption "取込", the
// wrapped explanations whole inside their rectangles, the watch lines on one level.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <string>
#include <tuple>

#include "screening/user_settings_fixture.h"

namespace {

class UserSettingsLooks : public UserSettingsFixture {
  protected:
    void SetUp() override {
        UserSettingsFixture::SetUp();
        Open();
    }
    void ShowTab(int tab, const char* picture) {
        window->Tabs()->setCurrentIndex(tab);
        QTest::qWait(20);
        EXPECT_TRUE(window->grab().save(QString::fromUtf8(picture)));
    }
};

TEST_F(UserSettingsLooks, TheDataIconStandsOverItsCaption) {
    ShowTab(3, "/tmp/looks-user-settings-access.png");
    auto* picture = Get<QLabel>("Picture1");
    auto* caption = Get<QLabel>("Label13");
    ASSERT_TRUE(picture && caption);
    EXPECT_EQ(picture->parentWidget(), Get("FRA_アイコン"));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_LE(picture->geometry().bottom(), caption->geometry().top());
    EXPECT_EQ(picture->geometry().center().x(), caption->geometry().center().x());
    // Something is drawn in the picture: more than one colour.
    const QImage drawn = picture->grab().toImage();
    const QRgb corner = drawn.pixel(0, 0);
    int others = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) others += drawn.pixel(x, y) != corner;
    EXPECT_GT(others, drawn.width() * drawn.height() / 10);
    // The caption stands alone in its own rectangle, under the picture.
    const QRect text = caption->fontMetrics().boundingRect(caption->text());
    EXPECT_LE(text.width(), caption->width());
    EXPECT_LE(text.height(), caption->height());
}

// Each explanation's every line is inside the rectangle the window gives it.
TEST_F(UserSettingsLooks, WrappedExplanationsFitTheirRectangles) {
    ShowTab(0, "/tmp/looks-user-settings-turn.png");
    const std::tuple<const char*, QRect> labels[] = {
        {"Label1", Twips(600, 840, 2292, 372)},
        {"Label2", Twips(600, 1920, 2292, 732)},
        {"Label7", Twips(120, 240, 4815, 495)},
    };
    for (const auto& [name, place] : labels) {
        auto* label = Get<QLabel>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), place) << name;
        const QRect room = label->contentsRect();
        const QRect text =
            QFontMetrics(label->font())
                .boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text());
        EXPECT_LE(text.height(), room.height()) << name;
        EXPECT_LE(text.width(), room.width()) << name;
    }
}

TEST_F(UserSettingsLooks, EachWatchLineStandsOnOneLevel) {
    ShowTab(0, "/tmp/looks-user-settings-watch.png");
    const std::tuple<const char*, const char*, const char*, int> lines[] = {
        {"Min", "Label11", "から", 2940},
        {"Max", "Label10", "まで", 3300},
    };
    for (const auto& [suffix, label, caption, top] : lines) {
        const std::string tail(suffix);
        for (const std::string& name : {"CHK_注目" + tail, "TXT_注目" + tail, "UPD_注目" + tail})
            EXPECT_EQ(Get(name.c_str())->y(), TwipsToPixels(top)) << name;
        auto* word = Get<QLabel>(label);
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->text(), QString::fromUtf8(caption));
        EXPECT_EQ(word->pos(), QPoint(TwipsToPixels(2280), TwipsToPixels(top))) << label;
    }
}

}  // namespace
