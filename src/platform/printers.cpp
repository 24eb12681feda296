#include "platform/printers.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>

#include "platform/app_path.h"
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
    const QDir folder(QString::fromStdString(AppPath()));
    static const QRegularExpression numbered(QStringLiteral("^print-([1-9][0-9]{0,8})\\.pdf$"));
    int highest = folder.exists(QString::fromUtf8(kPdfPrintFileName)) ? 1 : 0;
    for (const QString& name : folder.entryList({QStringLiteral("print-*.pdf")}, QDir::Files)) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch()) highest = std::max(highest, match.captured(1).toInt());
    }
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
    printer.setOutputFileName(QString::fromStdString(AppPath() + kPdfPrintFileName));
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
    if (ended && EndsWithPdfTrailer(path)) return true;
    error = ended ? WhyCutShort(path) : kErrDeviceIo;
    std::remove(path.c_str());
    return false;
}
