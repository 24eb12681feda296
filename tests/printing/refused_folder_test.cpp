// ctest-labels: listprint edges
// Printing to the PDF printer when the program's folder refuses the print's file (a read-only
// folder, a folder moved away): the list and both ways of printing a chart tell why in the file
// errors' words and leave no file; the same print works once the folder is back.
#include <cstdio>
#include <memory>

#include "platform/file_errors.h"
#include "printing/failed_print_fixture.h"
#include "support/read_only_folder.h"

namespace {

using RefusedPrintFile = FailedPrintFixture;

// The cause made on the folder, or nothing where this system cannot make it.
template <typename Cause>
std::shared_ptr<void> Made(const std::string& folder) {
    auto cause = std::make_shared<Cause>(folder);
    if (cause->Active()) return cause;
    std::printf("skipped: the folder cannot be made to refuse writes here\n");
    return nullptr;
}

TEST_F(RefusedPrintFile, AReadOnlyFolderIsToldAndLeavesNoFile) {
    FailThenPrint(kErrPermissionDenied, [this] { return Made<ReadOnlyFolder>(market.Path()); });
}

TEST_F(RefusedPrintFile, AFolderMovedAwayIsToldAndLeavesNoFile) {
    FailThenPrint(kErrPathNotFound, [this] { return Made<MovedFolder>(market.Path()); });
}

}  // namespace
