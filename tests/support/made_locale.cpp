#include "support/made_locale.h"

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace {

// The locale as a test made it: the folder LOCPATH names ("" for the machine's own), or why
// it could not be had.
struct MadeLocaleSource {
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

// Switches every category to the locale found under path; true when the C library then shows
// the locale's trait. The locale is left switched either way.
bool SwitchTo(const LocaleRecipe& recipe, const std::string& path) {
    const LocalePath found(path);
    return std::setlocale(LC_ALL, recipe.name) && recipe.showsTrait();
}

bool CanSwitch(const LocaleRecipe& recipe, const std::string& path) {
    const std::string before = CurrentLocale();
    const bool switched = SwitchTo(recipe, path);
    std::setlocale(LC_ALL, before.c_str());
    return switched;
}

MadeLocaleSource MakeLocale(const LocaleRecipe& recipe) {
    MadeLocaleSource source;
    if (CanSwitch(recipe, {})) return source;
    source.folder = std::make_unique<QTemporaryDir>();
    if (!source.folder->isValid()) {
        source.unavailable = "no temporary folder to make it in";
        return source;
    }
    source.path = source.folder->path().toStdString();
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    // -c writes the locale even where its sources draw warnings.
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-c"), QStringLiteral("-i"), QString::fromLatin1(recipe.source),
                     QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     QString::fromStdString(source.path + "/" + recipe.name)});
    if (!localedef.waitForStarted(10000)) {
        source.unavailable = "localedef cannot be run (scripts/setup-deps installs it)";
        return source;
    }
    localedef.waitForFinished(120000);
    if (!CanSwitch(recipe, source.path))
        source.unavailable = "localedef made no usable " + std::string(recipe.name) + ": " +
                             localedef.readAll().toStdString();
    return source;
}

const MadeLocaleSource& Source(const LocaleRecipe& recipe) {
    static std::map<std::string, MadeLocaleSource> made;
    const auto found = made.find(recipe.name);
    if (found != made.end()) return found->second;
    return made.emplace(recipe.name, MakeLocale(recipe)).first->second;
}

}  // namespace

const std::string& MadeLocaleUnavailable(const LocaleRecipe& recipe) {
    return Source(recipe).unavailable;
}

QProcessEnvironment WithMadeLocale(const LocaleRecipe& recipe, QProcessEnvironment base) {
    base.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(recipe.name));
    if (!Source(recipe).path.empty())
        base.insert(QStringLiteral("LOCPATH"), QString::fromStdString(Source(recipe).path));
    return base;
}

UnderMadeLocale::UnderMadeLocale(const LocaleRecipe& recipe) : before_(CurrentLocale()) {
    if (!MadeLocaleUnavailable(recipe).empty()) return;
    active_ = SwitchTo(recipe, Source(recipe).path);
    if (!active_) std::setlocale(LC_ALL, before_.c_str());
}

UnderMadeLocale::~UnderMadeLocale() {
    std::setlocale(LC_ALL, before_.c_str());
}
