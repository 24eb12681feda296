/*
 * Sets up the program's one lazily created QPrinter before a print job, and replaces it after a
 * failed or discarded document. QtPrinterDevice wraps that printer behind PrinterSetupDevice, so
 * SetUpPrinter can run the same steps on any device: select, end the open document, paper size,
 * bin with fallbacks, then orientation. It then derives rows per page from what the device reports
 * afterwards. The printer and the open painter both live in the shared PrinterSetup() state, so
 * ending or renewing them here affects every later job.
 */
#include "foundation/printer_setup.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <stdexcept>

#include "foundation/settings.h"
#include "platform/printers.h"

namespace {

// Every bin code other than manual and auto, kBinDriverManual included, becomes CustomSource.
QPrinter::PaperSource ToPaperSource(int bin) {
    switch (bin) {
        case kBinManual:
            return QPrinter::Manual;
        case kBinAuto:
            return QPrinter::Auto;
        default:
            return QPrinter::CustomSource;
    }
}

// The current printer as a set-up device. A PDF file has one paper path: every bin is
// taken, while paper size and orientation apply to it as to a real printer.
class QtPrinterDevice final : public PrinterSetupDevice {
  public:
    explicit QtPrinterDevice(QPrinter& printer) : printer_(printer) {}

    void Select(const std::string& name) override {
        // The printer refuses to change device while a document is open on it, so the
        // document in progress is ended first.
        EndDocument();
        if (!name.empty()) SelectPrinter(printer_, name);
    }

    void EndDocument() override {
        // This is a reference into the shared state, so the painter is cleared for every later
        // caller; an inactive painter is dropped without end().
        QPainter*& document = PrinterSetup().Document;
        if (document != nullptr && document->isActive()) document->end();
        document = nullptr;
    }

    bool SetPaperSize(int paper) override {
        // Any code but kPaperA3 asks for A4. It succeeds only if Qt accepts the size and the
        // printer then reports the asked code, so a substituted size counts as refused.
        const QPageSize size(paper == kPaperA3 ? QPageSize::A3 : QPageSize::A4);
        return printer_.setPageSize(size) && PaperSize() == paper;
    }

    bool SetPaperBin(int bin) override {
        // PDF output has one paper path, so any bin counts as accepted and nothing is set.
        if (printer_.outputFormat() == QPrinter::PdfFormat) return true;
        const QPrinter::PaperSource source = ToPaperSource(bin);
        printer_.setPaperSource(source);
        // setPaperSource returns nothing, so reading it back is the only sign that the bin was
        // taken.
        return printer_.paperSource() == source;
    }

    bool SetOrientation(int orientation) override {
        return printer_.setPageOrientation(orientation == kPortrait ? QPageLayout::Portrait
                                                                    : QPageLayout::Landscape);
    }

    int PaperSize() const override {
        switch (printer_.pageLayout().pageSize().id()) {
            case QPageSize::A4:
                return kPaperA4;
            case QPageSize::A3:
                return kPaperA3;
            default:
                return 0;
        }
    }

    int Orientation() const override {
        return printer_.pageLayout().orientation() == QPageLayout::Portrait ? kPortrait
                                                                            : kLandscape;
    }

  private:
    QPrinter& printer_;
};

}  // namespace

QPrinter& CurrentPrinter() {
    std::unique_ptr<QPrinter>& printer = PrinterSetup().Printer;
    // The printer is made on first use only; later calls return it until RenewCurrentPrinter
    // replaces it.
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

namespace {

void RenewCurrentPrinter() {
    std::unique_ptr<QPrinter>& printer = PrinterSetup().Printer;
    if (!printer) return;
    auto renewed = std::make_unique<QPrinter>(QPrinter::HighResolution);
    renewed->setOutputFormat(printer->outputFormat());
    // Only native output has a printer name to carry over; PDF keeps its file name and layout
    // below.
    if (printer->outputFormat() == QPrinter::NativeFormat)
        renewed->setPrinterName(printer->printerName());
    renewed->setOutputFileName(printer->outputFileName());
    renewed->setPageLayout(printer->pageLayout());
    renewed->setFullPage(printer->fullPage());
    // The old printer is destroyed here, so a reference the caller still holds dangles.
    printer = std::move(renewed);
}

}  // namespace

void EndPrintedDocument(QPrinter& printer, bool ended) {
    std::string error;
    if (FinishPrintedDocument(printer, ended, error)) return;
    // The printer is renewed before the throw, so the next job gets one without the kept failure.
    RenewCurrentPrinter();
    throw std::runtime_error(error);
}

void DiscardPrintedDocument(QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::PdfFormat) return;
    QFile::remove(printer.outputFileName());
    RenewCurrentPrinter();
}

int CurrentPaperSize() {
    return QtPrinterDevice(CurrentPrinter()).PaperSize();
}

int CurrentOrientation() {
    return QtPrinterDevice(CurrentPrinter()).Orientation();
}

int32_t RowsPerPage(int paper, int orientation) {
    // A4 landscape gives 32 and A3 portrait gives 82. The other pairs, and a size reported as 0,
    // give 53.
    if (paper == kPaperA4 && orientation == kLandscape) return 32;
    if (paper == kPaperA3 && orientation == kPortrait) return 82;
    return 53;  // A4 portrait, A3 landscape and anything else
}

int32_t SetUpPrinter(PrinterSetupDevice& device, const PrinterChoice& choice, bool osVersionFlag) {
    device.Select(choice.PrinterName);
    device.EndDocument();
    device.SetPaperSize(choice.CBO_Size == 0 ? kPaperA4 : kPaperA3);
    if (choice.CBO_方法 == 0) {
        // With the automatic choice, manual is tried if auto is refused. With manual refused, the
        // driver manual code is tried when osVersionFlag is set, then auto; the last fallback's
        // result is ignored.
        if (!device.SetPaperBin(kBinAuto)) device.SetPaperBin(kBinManual);
    } else if (!device.SetPaperBin(kBinManual)) {
        if (!osVersionFlag || !device.SetPaperBin(kBinDriverManual)) device.SetPaperBin(kBinAuto);
    }
    device.SetOrientation(choice.OPT_縦 == -1 ? kPortrait : kLandscape);
    // The rows follow the reported state, not the request: a refused A3 portrait gives A4
    // portrait's 53.
    return RowsPerPage(device.PaperSize(), device.Orientation());
}

PrinterChoice PrinterChoiceOf(const PrintSettei& settings, const std::vector<std::string>& names) {
    PrinterChoice choice;
    const int index = settings.CBO_Printer;
    // An index off the list leaves the name empty, so Select keeps the current printer.
    if (index >= 0 && index < static_cast<int>(names.size())) choice.PrinterName = names[index];
    choice.CBO_Size = settings.CBO_Size;
    choice.CBO_方法 = settings.CBO_方法;
    choice.OPT_縦 = settings.OPT_縦;
    return choice;
}

void SetPrinterDefaults(const PrintSettei& settings) {
    const PrinterChoice choice = PrinterChoiceOf(settings, Settei().PrinterNames);
    QtPrinterDevice device(CurrentPrinter());
    PrinterSetupState& state = PrinterSetup();
    state.Drawing = PrinterDrawingDefaults{};
    state.PrintRowsPerPage = SetUpPrinter(device, choice, state.OsVersionFlag != 0);
}
