#pragma once
// The installed printers, behind a seam that tests fill with a fake list. On a machine
// without printers the list holds one entry "PDF", which prints to a PDF file in the
// program's folder, so printing works everywhere.
#include <functional>
#include <string>
#include <vector>

class QPaintDevice;
class QPrinter;

struct PrinterEntry {
    std::string Name;       // device name
    bool DefaultAttribute;  // the printer's own attributes mark it as the default
};

struct InstalledPrinters {
    std::vector<PrinterEntry> Printers;  // in the platform's order
    std::string DefaultName;             // the system's default printer; "" when unknown
};

constexpr const char* kPdfPrinterName = "PDF";
constexpr const char* kPdfPrintFileName = "print.pdf";

// The printers of the machine, or of the source a test installed.
InstalledPrinters QueryPrinters();
// Installs a source of printer lists; an empty function restores the platform's.
void SetPrinterSource(std::function<InstalledPrinters()> source);

// The file in the program's folder that the next PDF document is written to: "print.pdf"
// when neither it nor any "print-N.pdf" is there, else "print-N.pdf" with N one above the
// highest number there ("print.pdf" counting as 1). An earlier job's file is never
// written over, and the newest document always has the highest number.
std::string NextPdfPrintFile();

// Why a painter could not begin on device: for a printer, in the file errors' words, the PDF
// printer's file that cannot be made or written (a folder that refuses writes or is gone), else
// the device's failure; "" for a device that is no printer.
std::string WhyPrinterCannotBegin(QPaintDevice* device);

// After the painter of a printed document ended (ended: its end succeeded): true when the
// document is done, which for the PDF printer means that its file holds the whole document.
// Else false with the reason in error; the file of a document cut short (a full disk) is
// removed, so that a print that failed leaves no file behind.
bool FinishPrintedDocument(QPrinter& printer, bool ended, std::string& error);

// Points a printer at the named device; a name no installed printer has (the "PDF"
// entry) makes it write kPdfPrintFileName in the program's folder.
void SelectPrinter(QPrinter& printer, const std::string& name);
