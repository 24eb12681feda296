#include "support/comma_locale.h"

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The locale as a test made it: the folder LOCPATH names ("" for the machine's own), or why
// it could not be had.
struct CommaLocaleSource {
    std::unique_ptr<QTemporaryDir> folder;
    std::string path;
    std::string unavailable;
};

// LOCPATH names path while this lives (nothing changes for ""), and is as before after: the
// C library reads it at each switch, and the children of the test are given their own.
class LocalePath {
  public:
    explicit LocalePath(const std::string& path) {
        if (path.empty()) return;
        if (const char* before = std::getenv("LOCPATH")) before_ = before;
        setenv("LOCPATH", path.c_str(), 1);
        set_ = true;
    }
    ~LocalePath() {
        if (!set_) return;
        if (before_)
            setenv("LOCPATH", before_->c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    LocalePath(const LocalePath&) = delete;
    LocalePath& operator=(const LocalePath&) = delete;

  private:
    bool set_ = false;
    std::optional<std::string> before_;
};

std::string CurrentLocale() {
    const char* name = std::setlocale(LC_ALL, nullptr);
    return name ? name : "C";
}

// Switches every category to the comma locale found under path; true when the C library
// then writes a decimal comma. The locale is left switched either way.
bool SwitchToComma(const std::string& path) {
    const LocalePath found(path);
    if (!std::setlocale(LC_ALL, kCommaLocale)) return false;
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    return std::string(text) == "0,5";
}

bool CanSwitch(const std::string& path) {
    const std::string before = CurrentLocale();
    const bool switched = SwitchToComma(path);
    std::setlocale(LC_ALL, before.c_str());
    return switched;
}

CommaLocaleSource MakeCommaLocale() {
    CommaLocaleSource source;
    if (CanSwitch({})) return source;
    source.folder = std::make_unique<QTemporaryDir>();
    if (!source.folder->isValid()) {
        source.unavailable = "no temporary folder to make it in";
        return source;
    }
    source.path = source.folder->path().toStdString();
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    // -c writes the locale even where its sources draw warnings.
    localedef.start(
        QStringLiteral("localedef"),
        {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
         QStringLiteral("UTF-8"), QString::fromStdString(source.path + "/" + kCommaLocale)});
    if (!localedef.waitForStarted(10000)) {
        source.unavailable = "localedef cannot be run (scripts/setup-deps installs it)";
        return source;
    }
    localedef.waitForFinished(120000);
    if (!CanSwitch(source.path))
        source.unavailable = "localedef made no usable " + std::string(kCommaLocale) + ": " +
                             localedef.readAll().toStdString();
    return source;
}

const CommaLocaleSource& Source() {
    static const CommaLocaleSource source = MakeCommaLocale();
    return source;
}

}  // namespace

const std::string& CommaLocaleUnavailable() {
    return Source().unavailable;
}

QProcessEnvironment WithCommaLocale(QProcessEnvironment base) {
    base.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(kCommaLocale));
    if (!Source().path.empty())
        base.insert(QStringLiteral("LOCPATH"), QString::fromStdString(Source().path));
    return base;
}

UnderCommaLocale::UnderCommaLocale() : before_(CurrentLocale()) {
    if (!CommaLocaleUnavailable().empty()) return;
    active_ = SwitchToComma(Source().path);
    if (!active_) std::setlocale(LC_ALL, before_.c_str());
}

UnderCommaLocale::~UnderCommaLocale() {
    std::setlocale(LC_ALL, before_.c_str());
}
