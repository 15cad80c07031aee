/*
 * Serves canned answers from one background thread, which takes connections one after another. The
 * constructor listens before it starts the thread, so a client can connect as soon as the object
 * exists. Tests add routes from their own thread, and a mutex guards that map; a request looks its
 * route up on arrival.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace dmtest {

LocalHttpServer::LocalHttpServer() {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname then reports.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_socket, 16) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot start the local HTTP server");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The thread must have ended before the sockets close and m_held is read, as it uses both
    // without a lock.
    m_stopping = true;
    m_thread.join();
    close(m_socket);
    for (int client : m_held) {
        close(client);
    }
}

void LocalHttpServer::route(const std::string& path, Route answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = std::move(answer);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LocalHttpServer::serve() {
    while (!m_stopping) {
        pollfd waiting{m_socket, POLLIN, 0};
        // The 50 ms limit bounds how long an idle server takes to notice m_stopping.
        if (poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int client = accept(m_socket, nullptr, nullptr);
        if (client >= 0) {
            answer(client);
        }
    }
}

void LocalHttpServer::answer(int client) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<size_t>(got));
    }
    // For "GET /a.bin HTTP/1.1" pathStart is 4 and the length 10 - 4 = 6, giving "/a.bin".
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    Route found{404, "not found", false};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_routes.find(path);
        if (it != m_routes.end()) {
            // Copied, so the lock isn't held while sending.
            found = it->second;
        }
    }
    if (found.neverAnswer) {
        // Kept open so that the client waits instead of seeing the connection end.
        m_held.push_back(client);
        return;
    }
    const std::string response = "HTTP/1.0 " + std::to_string(found.status) +
                                 " X\r\nContent-Length: " + std::to_string(found.body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + found.body;
    size_t sent = 0;
    while (sent < response.size()) {
        // MSG_NOSIGNAL turns a client that hung up into an error here, not a SIGPIPE that ends the
        // test program.
        const ssize_t wrote = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            break;
        }
        sent += static_cast<size_t>(wrote);
    }
    close(client);
}

} // namespace dmtest
