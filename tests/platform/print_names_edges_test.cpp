// ctest-labels: util edges
// The next free name of a print to PDF: any entry of the program's folder that bears a
// print's name takes that name, whatever it is (a FIFO, a socket, a folder, a link that leads
// nowhere), so that a print never opens something that is not its own new file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/printers.h"
#include "support/temp_folder.h"

namespace {

TEST(PrintNames, AnyEntryOfAPrintsNameIsTaken) {
    const std::function<bool(const std::string&)> kinds[] = {
        [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; },
        [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; },
        [](const std::string& path) { return symlink("nowhere.pdf", path.c_str()) == 0; },
        [](const std::string& path) {
            std::string error;
            return WriteFileAtomically(path, "%PDF", error);
        },
    };
    const struct {
        std::vector<std::string> there;
        const char* next;
    } cases[] = {
        {{}, "print.pdf"},
        {{"print.pdf"}, "print-2.pdf"},
        {{"print.pdf", "print-2.pdf"}, "print-3.pdf"},
        {{"print-7.pdf"}, "print-8.pdf"},
    };
    for (const auto& c : cases) {
        for (size_t kind = 0; kind < std::size(kinds); ++kind) {
            SCOPED_TRACE(std::string(c.next) + ", kind " + std::to_string(kind));
            TempAppFolder folder;
            for (const std::string& name : c.there) ASSERT_TRUE(kinds[kind](folder.File(name)));
            EXPECT_EQ(NextPdfPrintFile(), folder.File(c.next));
        }
    }
}

}  // namespace
