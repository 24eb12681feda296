#pragma once
// The internet transfer control: one HTTP GET at a time, awaited by a loop that lets the
// message loop run, with the response read back by header name and in chunks of the body.
//
// A request ends in one of two states: kStateResponseCompleted whenever the whole header of
// a reply came (whatever its status, and also when the body was cut short after it, which
// BodyCutShort tells), kStateError when it did not (refused, reset, closed, or nothing
// transferred for the transfer timeout), when the request's deadline passed or when its body
// file could not be written, which BodyFileError tells apart. Redirects are not followed and
// no proxy is used: the caller judges a 3xx status itself and talks to the server directly.
#include <QByteArray>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class InternetTransfer {
  public:
    static constexpr int kStateError = 11;
    static constexpr int kStateResponseCompleted = 12;
    // A request that transfers nothing for this long ends as an error.
    static constexpr int kDefaultTransferTimeoutMs = 30000;

    InternetTransfer();
    ~InternetTransfer();
    InternetTransfer(const InternetTransfer&) = delete;
    InternetTransfer& operator=(const InternetTransfer&) = delete;

    void SetURL(const std::string& url) { url_ = url; }
    const std::string& URL() const { return url_; }
    // Starts a GET of URL; an earlier request still running is abandoned.
    void Execute();
    bool StillExecuting() const { return running_ != nullptr; }
    // Moves the request on and lets the message loop run until the request has ended; an end
    // of the program asked for meanwhile ends it as an error (kStateError).
    void WaitUntilDone();

    // The value of one header (names compared without case; the values of a header sent
    // more than once joined by ", "), "" when absent.
    std::string GetHeader(const std::string& name) const;
    // Every header: the status line first, each line ended by CR LF.
    std::string GetHeader() const;
    // Up to size bytes of the body not read yet; the text form reads the same bytes.
    QByteArray GetChunk(qint64 size);
    std::string GetChunkText(qint64 size);

    // Called with kStateError or kStateResponseCompleted when a request ends.
    std::function<void(int state)> StateChanged;
    void SetTransferTimeout(int ms) { transferTimeoutMs_ = ms; }
    // A request still running this long after it started ends as an error, however
    // steadily its bytes come; 0: no such limit.
    void SetDeadline(int ms) { deadlineMs_ = ms; }
    // Only the first `bytes` bytes of the body are read: the request then ends as completed
    // without waiting for the rest. Negative: the whole body.
    void SetBodyLimit(qint64 bytes) { bodyLimit_ = bytes; }
    // The body goes into this existing file as it arrives instead of into memory (empty:
    // memory); GetChunk then gives nothing. A failed write ends the request as an error.
    void SetBodyFile(const std::string& path) { bodyPath_ = path; }
    // The bytes of the body received, in memory or in the file.
    qint64 BodySize() const { return bodySize_; }
    // The completed request's body stopped before its end: the connection closed, was reset
    // or failed before the last byte its Content-Length announced or before its closing empty
    // chunk. A body without either ends where the server closes the connection, whole by the
    // protocol's rule. A body stopped at its limit is not cut short: the bytes wanted all came.
    bool BodyCutShort() const { return cutShort_; }
    // Why the body file could not be opened, written or closed, in the words of every other
    // failed write; "" when it could. The request then ended as kStateError, through no
    // fault of the connection.
    const std::string& BodyFileError() const { return bodyFileError_; }

  private:
    struct Running;
    using Clock = std::chrono::steady_clock;

    static size_t TakeHeader(char* data, size_t one, size_t size, void* self);
    static size_t TakeBody(char* data, size_t one, size_t size, void* self);
    // Drops a request still running without reporting its end.
    void Abandon();
    // Moves the request on for at most waitMs; true once it has ended and been reported.
    bool Turn(int waitMs);
    // Ends the request: `result` is libcurl's, `ownFailure` a limit of ours that stopped it.
    void Finish(int result, bool ownFailure);
    // Writes bytes whole to the body file; false, with BodyFileError set, when it cannot.
    bool WriteToFile(const char* data, size_t size);
    // The body holds all its limit lets in: the request was ended there.
    bool LimitReached() const { return bodyLimit_ >= 0 && bodySize_ >= bodyLimit_; }

    std::unique_ptr<Running> running_;
    std::string url_;
    std::string statusLine_;
    std::vector<std::pair<std::string, std::string>> headers_;
    // The header of the final reply has ended (an interim 1xx reply's does not count).
    bool headerEnded_ = false;
    QByteArray body_;
    qint64 read_ = 0;
    int transferTimeoutMs_ = kDefaultTransferTimeoutMs;
    int deadlineMs_ = 0;
    qint64 bodyLimit_ = -1;
    std::string bodyPath_;
    int bodyFd_ = -1;
    qint64 bodySize_ = 0;
    std::string bodyFileError_;
    bool cutShort_ = false;
    Clock::time_point started_;
    Clock::time_point lastActivity_;
};
