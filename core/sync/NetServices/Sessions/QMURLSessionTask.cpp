// A URL session task: its identifier, kind, request and upload file, with state, response and
// description under a lock.
#include "core/sync/NetServices/Sessions/QMNSURLSessionClientRequest.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"

// Holds one task's data behind m_mutex, which the accessors lock for each read or write. Control
// calls such as resume() go to the session, which is held weakly: the task takes a strong
// reference under the lock and calls the session after releasing it. The client request is cached
// here and also travels as an archived string in the task description. Two free functions at the
// end convert between the two request types.
QMURLSessionTask::QMURLSessionTask(quint64 identifier, Kind kind, QMHTTPRequest request, QString uploadFilePath)
    : m_identifier(identifier)
    , m_kind(kind)
    , m_request(std::move(request))
    , m_uploadFilePath(std::move(uploadFilePath))
{
}

QMURLSessionTask::State QMURLSessionTask::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void QMURLSessionTask::setState(State state)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
}

std::optional<QMHTTPResponse> QMURLSessionTask::response() const
{
    std::lock_guard lock(m_mutex);
    return m_response;
}

void QMURLSessionTask::setResponse(const QMHTTPResponse& response)
{
    std::lock_guard lock(m_mutex);
    m_response = response;
}

QString QMURLSessionTask::taskDescription() const
{
    std::lock_guard lock(m_mutex);
    return m_description;
}

void QMURLSessionTask::setTaskDescription(const QString& description)
{
    // Declared outside the locked block so that the call below, and any release of the last
    // session reference, happen without m_mutex. The session can then use this task's locking
    // accessors.
    std::shared_ptr<QMURLSession> session;
    {
        std::lock_guard lock(m_mutex);
        m_description = description;
        session = m_session.lock();
    }
    // With no session set, or an expired one, the description is stored and nobody is told.
    // shared_from_this() needs the task to be owned by a shared_ptr.
    if (session)
        session->taskDescriptionChanged(shared_from_this());
}

void QMURLSessionTask::setSession(std::weak_ptr<QMURLSession> session)
{
    std::lock_guard lock(m_mutex);
    m_session = std::move(session);
}

// Forwards to the session and leaves m_state alone here. Without a live session the call does
// nothing; suspend() and cancel() follow the same pattern.
void QMURLSessionTask::resume()
{
    std::shared_ptr<QMURLSession> session;
    {
        std::lock_guard lock(m_mutex);
        session = m_session.lock();
    }
    if (session)
        session->resumeTask(shared_from_this());
}

void QMURLSessionTask::suspend()
{
    std::shared_ptr<QMURLSession> session;
    {
        std::lock_guard lock(m_mutex);
        session = m_session.lock();
    }
    if (session)
        session->suspendTask(shared_from_this());
}

void QMURLSessionTask::cancel()
{
    std::shared_ptr<QMURLSession> session;
    {
        std::lock_guard lock(m_mutex);
        session = m_session.lock();
    }
    if (session)
        session->cancelTask(shared_from_this());
}

std::shared_ptr<QMNSURLSessionClientRequest> QMURLSessionTask::clientRequest()
{
    QString description;
    {
        std::lock_guard lock(m_mutex);
        // The flag remembers a decode that gave null, so such a description is not decoded on
        // every call.
        if (m_clientRequest || m_clientRequestDecoded)
            return m_clientRequest;
        description = m_description;
    }
    std::shared_ptr<QMNSURLSessionClientRequest> decoded
        = QMNSURLSessionClientRequest::fromArchivedDescription(description);
    std::lock_guard lock(m_mutex);
    // Decoding ran unlocked, so another thread may have stored a request meanwhile. The stored one
    // wins, and both callers get the same object.
    if (!m_clientRequest) {
        m_clientRequest = decoded;
        m_clientRequestDecoded = true;
    }
    return m_clientRequest;
}

void QMURLSessionTask::setClientRequest(std::shared_ptr<QMNSURLSessionClientRequest> request)
{
    QString description;
    // A null request, or one that cannot be archived, leaves the string empty, which clears the
    // task description below.
    if (request) {
        QMResult<QString> archived = request->archivedDescription();
        if (archived)
            description = *archived;
    }
    {
        std::lock_guard lock(m_mutex);
        m_clientRequest = std::move(request);
        m_clientRequestDecoded = true;
    }
    // Called after the lock is released because it takes m_mutex itself. The cache is already
    // updated, so a session reacting to the change sees the new request.
    setTaskDescription(description);
}

QByteArray QMURLSessionTask::clientResponseData() const
{
    std::lock_guard lock(m_mutex);
    return m_clientResponseData;
}

void QMURLSessionTask::appendClientResponseData(const QByteArray& data)
{
    std::lock_guard lock(m_mutex);
    m_clientResponseData.append(data);
}

QString QMURLSessionTask::clientDownloadPath() const
{
    std::lock_guard lock(m_mutex);
    return m_clientDownloadPath;
}

void QMURLSessionTask::setClientDownloadPath(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_clientDownloadPath = path;
}

QMHTTPRequest QMHTTPRequestForURLRequest(const QMURLRequest& request)
{
    QMHTTPRequest http;
    http.method = request.httpMethod;
    http.url = request.url;
    http.headers = request.headerFields;
    // An absent body and an empty one both become empty bytes; the reverse conversion turns empty
    // bytes into an absent body.
    http.body = request.httpBody.value_or(QByteArray());
    // Seconds become whole milliseconds and the rest is cut off: 1.2345 gives 1234.
    http.timeout = std::chrono::milliseconds(static_cast<qint64>(request.timeoutInterval * 1000));
    return http;
}

QMURLRequest QMURLRequestForHTTPRequest(const QMHTTPRequest& request)
{
    QMURLRequest urlRequest;
    urlRequest.url = request.url;
    urlRequest.httpMethod = request.method;
    urlRequest.headerFields = request.headers;
    if (!request.body.isEmpty())
        urlRequest.httpBody = request.body;
    urlRequest.timeoutInterval = double(request.timeout.count()) / 1000;
    return urlRequest;
}
