// ctest-labels: listprint edges
// Printing to the PDF printer when the program's folder refuses the print's file (a read-only
// folder, a folder moved away): the list and both ways of printing a chart tell why in the file
// errors' words and leave no file; the same print works once the folder is back.
#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

#include "platform/file_errors.h"
#include "printing/list_print_fixture.h"
#include "support/read_only_folder.h"

namespace {

// The program's folder renamed, and put back at the end.
class MovedFolder {
  public:
    explicit MovedFolder(std::string folder) : folder_(std::move(folder)) {
        if (folder_.back() == '/') folder_.pop_back();
        moved_ = QDir().rename(QString::fromStdString(folder_),
                               QString::fromStdString(folder_ + ".away"));
    }
    ~MovedFolder() {
        if (moved_)
            QDir().rename(QString::fromStdString(folder_ + ".away"),
                          QString::fromStdString(folder_));
    }
    bool Active() const { return moved_; }

  private:
    std::string folder_;
    bool moved_ = false;
};

class RefusedPrintFile : public ListPrintFixture {
  protected:
    QStringList PrintFiles() {
        return QDir(QString::fromStdString(market.Path())).entryList({"print*.pdf"}, QDir::Files);
    }
    // The PDF printer's file ends with the document's trailer when it was written whole.
    bool Whole(const QString& name) {
        QFile file(QString::fromStdString(market.Path()) + "/" + name);
        return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF");
    }
};

TEST_F(RefusedPrintFile, APrintWhoseFileCannotBeMadeSaysWhyAndLeavesNoFile) {
    const struct {
        const char* name;
        int view;     // the toolbar button of the view printed: 0 the list
        bool redraw;  // a chart drawn again on the printer, else copied as a picture
    } prints[] = {
        {"the list", 0, false},
        {"a chart drawn again", 5, true},
        {"a chart as a picture", 5, false},
    };
    const struct {
        const char* name;
        std::function<bool(const std::string& folder, std::shared_ptr<void>& cause)> make;
        const char* words;
    } causes[] = {
        {"a read-only folder",
         [](const std::string& folder, std::shared_ptr<void>& cause) {
             auto bind = std::make_shared<ReadOnlyFolder>(folder);
             cause = bind;
             return bind->Active();
         },
         kErrPermissionDenied},
        {"the folder moved away",
         [](const std::string& folder, std::shared_ptr<void>& cause) {
             auto moved = std::make_shared<MovedFolder>(folder);
             cause = moved;
             return moved->Active();
         },
         kErrPathNotFound},
    };
    SelectRows(2, 3);
    for (const auto& cause : causes) {
        for (const auto& print : prints) {
            SCOPED_TRACE(std::string(cause.name) + ", " + print.name);
            if (print.view) Press(print.view);
            Settei().Record.UserSettei.OPT_精細 = print.redraw ? -1 : 0;
            const QStringList before = PrintFiles();
            {
                std::shared_ptr<void> made;
                if (!cause.make(market.Path(), made)) {
                    std::printf("skipped: %s (not possible here)\n", cause.name);
                    break;
                }
                sink.Expect(MsgKind::OkCancel, "印刷を開始しますか？", kAnswerOk)
                    .Expect(MsgKind::Warn, cause.words);
                Press(19);
                EXPECT_TRUE(sink.AllShown());
            }
            EXPECT_EQ(PrintFiles(), before);

            sink.Expect(MsgKind::OkCancel, "印刷を開始しますか？", kAnswerOk);
            Press(19);
            EXPECT_TRUE(sink.AllShown());
            const QStringList after = PrintFiles();
            ASSERT_EQ(after.size(), before.size() + 1);
            for (const QString& name : after) {
                if (before.contains(name)) continue;
                EXPECT_TRUE(Whole(name)) << name.toStdString();
            }
        }
    }
}

}  // namespace
