// ctest-labels: listprint edges
// Printing to the PDF printer on a full disk: a print whose file could not be written whole
// leaves no file behind and tells why, the list and both ways of printing a chart alike; the
// same print works once there is room.
#include "support/full_disk.h"

#include <memory>

#include "platform/file_errors.h"
#include "printing/failed_print_fixture.h"

namespace {

using FullDiskPrint = FailedPrintFixture;

TEST_F(FullDiskPrint, AFailedPrintLeavesNoFileAndSaysWhy) {
    FailThenPrint(kErrDiskFull, [] { return std::make_shared<FileSizeLimit>(512); });
}

}  // namespace
