#include "platform/internet_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/ascii_text.h"
#include "platform/file_errors.h"
#include "platform/program_end.h"

namespace {

// How long one turn waits for the network before the message loop runs again: short enough
// that the window answers a click at once.
constexpr int kTurnMs = 20;

std::string_view Trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// An interim reply ("HTTP/1.1 100 Continue") comes before the real one and ends nothing.
bool IsInterimStatus(std::string_view statusLine) {
    const size_t space = statusLine.find(' ');
    return space != std::string_view::npos && space + 1 < statusLine.size() &&
           statusLine[space + 1] == '1';
}

void StartLibraryOnce() {
    static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)started;
}

}  // namespace

// The handles of the request in progress, released together however it ends.
struct InternetTransfer::Running {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* requestHeaders = nullptr;

    ~Running() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(requestHeaders);
    }
};

InternetTransfer::InternetTransfer() {
    StartLibraryOnce();
}

InternetTransfer::~InternetTransfer() {
    Abandon();
}

void InternetTransfer::Abandon() {
    running_.reset();
    if (bodyFd_ >= 0) close(bodyFd_);
    bodyFd_ = -1;
}

void InternetTransfer::Execute() {
    Abandon();
    statusLine_.clear();
    headers_.clear();
    headerEnded_ = false;
    body_.clear();
    read_ = 0;
    bodySize_ = 0;
    bodyFileError_.clear();
    cutShort_ = false;
    started_ = lastActivity_ = Clock::now();
    running_ = std::make_unique<Running>();
    if (!bodyPath_.empty()) {
        bodyFd_ = open(bodyPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (bodyFd_ < 0) {
            bodyFileError_ = FileErrorText(errno, bodyPath_);
            Finish(CURLE_OK, true);
            return;
        }
    }
    Running& request = *running_;
    request.multi = curl_multi_init();
    request.easy = curl_easy_init();
    if (!request.multi || !request.easy) {
        Finish(CURLE_OUT_OF_MEMORY, true);
        return;
    }
    // The length check of a download compares Content-Length with the bytes received, so
    // the body must come as the server stored it: asked for so, and never decoded here.
    request.requestHeaders = curl_slist_append(nullptr, "Accept-Encoding: identity");
    CURL* easy = request.easy;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.requestHeaders);
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy also overrides the proxy variables of the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A name server that never answers holds libcurl's resolver thread until the system's
    // look-up gives up, tens of seconds: releasing the handle would wait for it, past the
    // request's limit and with the message loop stalled. The thread is left to end by itself.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &InternetTransfer::TakeHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &InternetTransfer::TakeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_multi_add_handle(request.multi, easy);
}

size_t InternetTransfer::TakeHeader(char* data, size_t, size_t size, void* self) {
    InternetTransfer& transfer = *static_cast<InternetTransfer*>(self);
    transfer.lastActivity_ = Clock::now();
    // Only the header before the body describes it: what libcurl passes on after its end are
    // the fields of a chunked body's trailer, which never stand for the header's.
    if (transfer.headerEnded_) return size;
    const std::string_view line = Trimmed(std::string_view(data, size));
    if (line.starts_with("HTTP/")) {
        transfer.statusLine_ = line;
        transfer.headers_.clear();
        transfer.headerEnded_ = false;
    } else if (line.empty()) {
        transfer.headerEnded_ =
            !transfer.statusLine_.empty() && !IsInterimStatus(transfer.statusLine_);
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
        transfer.headers_.emplace_back(Trimmed(line.substr(0, colon)),
                                       Trimmed(line.substr(colon + 1)));
    }
    return size;
}

size_t InternetTransfer::TakeBody(char* data, size_t, size_t size, void* self) {
    // Any count but size stops the transfer.
    constexpr size_t kStop = 0;
    InternetTransfer& transfer = *static_cast<InternetTransfer*>(self);
    transfer.lastActivity_ = Clock::now();
    size_t take = size;
    if (transfer.bodyLimit_ >= 0)
        take =
            std::min<size_t>(size, std::max<qint64>(transfer.bodyLimit_ - transfer.bodySize_, 0));
    if (transfer.bodyFd_ >= 0) {
        if (!transfer.WriteToFile(data, take)) return kStop;
    } else {
        transfer.body_.append(data, static_cast<qsizetype>(take));
    }
    transfer.bodySize_ += static_cast<qint64>(take);
    // The rest is never used: the request ends here rather than wait for it.
    return transfer.LimitReached() ? kStop : size;
}

bool InternetTransfer::WriteToFile(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(bodyFd_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that takes nothing without saying why has met a full disk.
            bodyFileError_ = FileErrorText(written < 0 ? errno : ENOSPC, bodyPath_);
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool InternetTransfer::Turn(int waitMs) {
    CURLM* multi = running_->multi;
    int active = 0;
    curl_multi_perform(multi, &active);
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Finish(message->data.result, false);
        return true;
    }
    const Clock::time_point now = Clock::now();
    const bool idle = now - lastActivity_ >= std::chrono::milliseconds(transferTimeoutMs_);
    const bool late = deadlineMs_ > 0 && now - started_ >= std::chrono::milliseconds(deadlineMs_);
    if (idle || late) {
        Finish(CURLE_OPERATION_TIMEDOUT, true);
        return true;
    }
    curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    return false;
}

void InternetTransfer::Finish(int result, bool ownFailure) {
    running_.reset();
    if (bodyFd_ >= 0 && close(bodyFd_) != 0 && bodyFileError_.empty())
        bodyFileError_ = FileErrorText(errno, bodyPath_);
    bodyFd_ = -1;
    const bool answered = headerEnded_ && !ownFailure && bodyFileError_.empty();
    if (answered) {
        // libcurl reports every body that stopped before its end as an error (a partial
        // file, a failed receive), chunked or not; the stop at the limit is ours.
        cutShort_ = result != CURLE_OK && !LimitReached();
    } else {
        statusLine_.clear();
        headers_.clear();
    }
    if (StateChanged) StateChanged(answered ? kStateResponseCompleted : kStateError);
}

void InternetTransfer::WaitUntilDone() {
    while (running_ && !Turn(kTurnMs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The program's end waits for the job that waits here: the request ends unanswered.
        if (running_ && ProgramEndPending()) Finish(CURLE_ABORTED_BY_CALLBACK, true);
    }
}

std::string InternetTransfer::GetHeader(const std::string& name) const {
    std::string value;
    for (const auto& [key, text] : headers_) {
        if (!SameAsciiNoCase(key, name)) continue;
        if (!value.empty()) value += ", ";
        value += text;
    }
    return value;
}

std::string InternetTransfer::GetHeader() const {
    if (statusLine_.empty()) return {};
    std::string all = statusLine_ + "\r\n";
    for (const auto& [key, value] : headers_) all += key + ": " + value + "\r\n";
    return all;
}

QByteArray InternetTransfer::GetChunk(qint64 size) {
    if (size <= 0 || read_ >= body_.size()) return {};
    const QByteArray chunk = body_.mid(read_, size);
    read_ += chunk.size();
    return chunk;
}

std::string InternetTransfer::GetChunkText(qint64 size) {
    return GetChunk(size).toStdString();
}
