#include "platform/printers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/app_path.h"
#include "platform/atomic_file.h"
#include "platform/file_errors.h"

namespace {

std::function<InstalledPrinters()>& Source() {
    static std::function<InstalledPrinters()> source;
    return source;
}

// A PDF written whole ends with its trailer's end-of-file mark; one whose writes failed
// stops short of it. Only the file's last bytes are read.
bool EndsWithPdfTrailer(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 32);
    std::string last(static_cast<size_t>(tail), '\0');
    file.seekg(size - tail);
    if (!file.read(last.data(), tail)) return false;
    return last.find("%%EOF") != std::string::npos;
}

// Why a file stopped short: the printer's engine does not say, so a write past its end asks
// the file system again, which answers as it answered the engine.
std::string WhyCutShort(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return FileErrorText(errno, path);
    const bool written = write(fd, "\n", 1) == 1;
    const int code = errno;
    close(fd);
    return written ? kErrDeviceIo : FileErrorText(code, path);
}

// Why the file at path cannot be opened for writing, asked of the file system as the printer's
// engine asked it; "" when it can. A file made by the asking is removed again.
std::string WhyFileCannotBeWritten(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made = fd >= 0;
    }
    if (fd < 0) return FileErrorText(errno, path);
    close(fd);
    if (made) unlink(path.c_str());
    return {};
}

// The number N of a name "print-N.pdf" (N from 1 to 999999999, without leading zeros);
// 0 for any other name.
int PrintNumber(const std::string& name) {
    constexpr std::string_view kHead = "print-", kTail = ".pdf";
    if (name.size() <= kHead.size() + kTail.size() || !name.starts_with(kHead) ||
        !name.ends_with(kTail))
        return 0;
    const std::string digits = name.substr(kHead.size(), name.size() - kHead.size() - kTail.size());
    if (digits.size() > 9 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(digits);
}

InstalledPrinters PlatformPrinters() {
    InstalledPrinters list;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        list.Printers.push_back({info.printerName().toStdString(), info.isDefault()});
    list.DefaultName = QPrinterInfo::defaultPrinterName().toStdString();
    if (list.Printers.empty()) list = {{{kPdfPrinterName, true}}, kPdfPrinterName};
    return list;
}

}  // namespace

InstalledPrinters QueryPrinters() {
    return Source() ? Source()() : PlatformPrinters();
}

void SetPrinterSource(std::function<InstalledPrinters()> source) {
    Source() = std::move(source);
}

std::string NextPdfPrintFile() {
    // Any entry of a print's name takes it, whatever it is: a FIFO taken for free would hold
    // the print's engine waiting at its open, and a link would be written through.
    struct stat st {};
    int highest = lstat((AppPath() + kPdfPrintFileName).c_str(), &st) == 0 ? 1 : 0;
    std::error_code failed;
    for (std::filesystem::directory_iterator it(AppPath(), failed), end; !failed && it != end;
         it.increment(failed))
        highest = std::max(highest, PrintNumber(it->path().filename().string()));
    if (highest == 0) return AppPath() + kPdfPrintFileName;
    return AppPath() + "print-" + std::to_string(highest + 1) + ".pdf";
}

void SelectPrinter(QPrinter& printer, const std::string& name) {
    const QString device = QString::fromStdString(name);
    if (!QPrinterInfo::printerInfo(device).isNull()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(device);
        return;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QtFileName(AppPath() + kPdfPrintFileName));
}

std::string WhyPrinterCannotBegin(QPaintDevice* device) {
    auto* printer = dynamic_cast<QPrinter*>(device);
    if (!printer) return {};
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        const std::string why = WhyFileCannotBeWritten(printer->outputFileName().toStdString());
        if (!why.empty()) return why;
    }
    return kErrDeviceIo;
}

bool FinishPrintedDocument(QPrinter& printer, bool ended, std::string& error) {
    if (printer.outputFormat() != QPrinter::PdfFormat) {
        if (!ended) error = kErrDeviceIo;
        return ended;
    }
    const std::string path = printer.outputFileName().toStdString();
    if (ended && EndsWithPdfTrailer(path)) {
        // A print is a new file of the folder: root's print in a user's folder is the user's.
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            GiveToFolderOwner(fd, path);
            close(fd);
        }
        return true;
    }
    error = ended ? WhyCutShort(path) : kErrDeviceIo;
    std::remove(path.c_str());
    return false;
}
