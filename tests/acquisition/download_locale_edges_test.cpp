// ctest-labels: download edges locale
// A reply's header names and its encoding are ASCII, and compare by ASCII alone: under a Turkish
// locale, whose C library lowers no "I" to "i", every reply is read as under "C". There such a
// locale once stored a gzip body sent under CONTENT-ENCODING as the archive, and refused one
// sent as Identity.
#include <gtest/gtest.h>

#include <optional>

#include "acquisition/download_fixture.h"
#include "support/turkish_locale.h"

namespace {

class DownloadLocaleTest : public DownloadRunTest {
  protected:
    void SetUp() override {
        DownloadRunTest::SetUp();
        server.Serve("datalist.txt", "20300108;");
        for (const char* prefix : {"", "S", "I"})
            server.Serve(std::string(prefix) + "20300108.zip", "archive");
    }
    void ForgetArchives() {
        for (const char* prefix : {"", "S", "I"})
            std::remove((MailDataFolder() + prefix + "20300108.zip").c_str());
    }
};

TEST_F(DownloadLocaleTest, EveryEncodingHeaderIsReadAsUnderC) {
    KABUTO_REQUIRE_TURKISH_LOCALE();
    const struct {
        const char* encoding;  // the reply's header line, "" for none
        bool stored;
    } cases[] = {
        {"", true},
        {R"(, "Content-Encoding: Identity")", true},
        {R"(, "Content-Encoding: IDENTITY")", true},
        {R"(, "CONTENT-ENCODING: gzip")", false},
    };
    for (const bool turkish : {false, true}) {
        std::optional<UnderTurkishLocale> locale;
        if (turkish) {
            locale.emplace();
            ASSERT_TRUE(locale->Active());
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(turkish ? kTurkishLocale : "C") + " " + c.encoding);
            ForgetArchives();
            server.Faults(
                R"("20300108.zip": {"headers": ["Content-Type: application/x-zip-compressed")" +
                std::string(c.encoding) + "]}");
            // A failed archive asks for a new sign-in, which the watch cancels.
            if (c.stored)
                sink.Expect(MsgKind::Info, kFinished);
            else
                sink.Expect(MsgKind::Warn, kDownloadFailed).Expect(MsgKind::Info, kInterrupted);
            const SignInWatch signIn;
            Run();
            EXPECT_EQ(signIn.Opened(), c.stored ? 0 : 1);
            EXPECT_EQ(FileExists(MailDataFolder() + "20300108.zip"), c.stored);
            EXPECT_EQ(FileExists(MailDataFolder() + "I20300108.zip"), c.stored);
        }
    }
}

}  // namespace
